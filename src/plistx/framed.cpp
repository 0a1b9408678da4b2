#include "plistx/framed.h"

#include <algorithm>
#include <vector>

#include "plistx/codec.h"

namespace plistx {

namespace {

constexpr size_t kHeaderSize = 4;
// The payload buffer grows by at most this much ahead of the bytes that
// have arrived, so a peer that announces a large frame and sends little
// cannot make us hold memory for all of it.
constexpr size_t kReadChunk = 1 << 20;

// Reads exactly `length` bytes.
base::Result<std::vector<uint8_t>> readPayload(base::Stream& stream, uint32_t length) {
  std::vector<uint8_t> payload;
  while (payload.size() < length) {
    size_t have = payload.size();
    payload.resize(have + std::min<size_t>(length - have, kReadChunk));
    TRY(base::ReadFull(stream, std::span(payload).subspan(have)));
  }
  return payload;
}

}  // namespace

base::Status WriteFramed(base::Stream& stream, const Value& value) {
  base::Result<std::string> xml = EncodeXML(value);
  if (!xml.ok()) return base::Wrap(xml.error(), "encode plist");
  auto length = static_cast<uint32_t>(xml->size());
  std::vector<uint8_t> frame;
  frame.reserve(kHeaderSize + xml->size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(length >> shift));
  frame.insert(frame.end(), xml->begin(), xml->end());
  return stream.Write(frame);
}

base::Result<Dictionary> ReadFramed(base::Stream& stream) {
  uint8_t header[kHeaderSize];
  TRY(base::ReadFull(stream, header));
  uint32_t length = uint32_t{header[0]} << 24 | uint32_t{header[1]} << 16 | uint32_t{header[2]} << 8 | header[3];
  if (length > kMaxFrame) {
    return base::Error("plist message of " + std::to_string(length) + " bytes exceeds limit");
  }
  std::vector<uint8_t> payload = TRY(readPayload(stream, length));
  return Decode(payload);
}

}  // namespace plistx
