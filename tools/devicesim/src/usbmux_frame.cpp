/*
 * Frames and unframes usbmuxd property-list messages on a base::Stream. ReadUsbmuxMessage reads
 * the fixed 16-byte header, checks its length field, then reads exactly the rest as payload and
 * tries to decode it. WriteUsbmuxMessage builds the header and the XML payload in one buffer so
 * they leave in a single Write.
 */
#include "usbmux_frame.h"

#include <array>
#include <vector>

#include "plistx/codec.h"

namespace devicesim {

namespace {

uint32_t readLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void appendLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

base::Result<UsbmuxMessage> ReadUsbmuxMessage(base::Stream& stream) {
  std::array<uint8_t, 16> header;
  TRY(base::ReadFull(stream, header));
  const uint32_t length = readLE32(&header[0]);
  // The length counts the header itself, so 16 means an empty payload. The upper bound stops a
  // corrupt field from sizing a huge buffer.
  if (length < header.size() || length > kUsbmuxMaxMessage) {
    return base::Error("usbmuxd: invalid message length " + std::to_string(length));
  }
  UsbmuxMessage msg;
  msg.version = readLE32(&header[4]);
  msg.type = readLE32(&header[8]);
  msg.tag = readLE32(&header[12]);
  std::vector<uint8_t> payload(length - header.size());
  TRY(base::ReadFull(stream, payload));
  // A failed decode leaves body empty and decoded false but still returns the message.
  if (auto body = plistx::Decode(payload); body.ok()) {
    msg.body = std::move(*body);
    msg.decoded = true;
  }
  return msg;
}

base::Status WriteUsbmuxMessage(base::Stream& stream, uint32_t tag, const plistx::Dictionary& body) {
  const std::string xml = TRY(plistx::EncodeXML(plistx::Value(body)));
  std::vector<uint8_t> out;
  out.reserve(16 + xml.size());
  appendLE32(out, static_cast<uint32_t>(16 + xml.size()));
  appendLE32(out, kUsbmuxVersion);
  appendLE32(out, kUsbmuxPlistType);
  appendLE32(out, tag);
  out.insert(out.end(), xml.begin(), xml.end());
  return stream.Write(out);
}

plistx::Dictionary UsbmuxResult(int64_t code) {
  return {{"MessageType", "Result"}, {"Number", code}};
}

}  // namespace devicesim
