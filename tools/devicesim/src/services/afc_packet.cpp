/*
 * Reads and writes AFC packets on a stream. ReadAFCPacket checks the magic and both lengths in the
 * fixed header before it sizes the payload buffers. EncodeAFCPacket derives both lengths from the
 * buffers it is given, so a packet that is read and then encoded again keeps its layout.
 */
#include "services/afc_packet.h"

#include <cstring>

namespace devicesim {

namespace {

constexpr char kMagic[] = "CFA6LPAA";

}  // namespace

uint64_t ReadLE64(const std::vector<uint8_t>& bytes, size_t at) {
  // Reading past the end yields 0 instead of failing, so a short request header reads as zero
  // arguments.
  if (at + 8 > bytes.size()) return 0;
  uint64_t v = 0;
  // The byte at at+7 is shifted in first and ends up most significant.
  for (int i = 7; i >= 0; --i) v = v << 8 | bytes[at + i];
  return v;
}

void AppendLE64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

base::Result<AFCPacket> ReadAFCPacket(base::Stream& stream) {
  std::vector<uint8_t> head(afc::kHeaderSize);
  TRY(base::ReadFull(stream, head));
  if (std::memcmp(head.data(), kMagic, 8) != 0) return base::Error("afc: bad magic");
  uint64_t entire = ReadLE64(head, 8);
  uint64_t own = ReadLE64(head, 16);
  // The 64 MiB cap keeps a corrupt length from sizing a huge buffer. For example, entire 48 and
  // own 40 give an empty header payload and 8 data bytes.
  if (own < afc::kHeaderSize || own > entire || entire > afc::kMaxPacket) {
    return base::Error("afc: bad packet lengths " + std::to_string(own) + "/" + std::to_string(entire));
  }
  AFCPacket packet;
  packet.number = ReadLE64(head, 24);
  packet.operation = ReadLE64(head, 32);
  packet.header.resize(own - afc::kHeaderSize);
  packet.data.resize(entire - own);
  TRY(base::ReadFull(stream, packet.header));
  TRY(base::ReadFull(stream, packet.data));
  return packet;
}

std::vector<uint8_t> EncodeAFCPacket(const AFCPacket& packet) {
  std::vector<uint8_t> out(kMagic, kMagic + 8);
  uint64_t own = afc::kHeaderSize + packet.header.size();
  AppendLE64(out, own + packet.data.size());
  AppendLE64(out, own);
  AppendLE64(out, packet.number);
  AppendLE64(out, packet.operation);
  out.insert(out.end(), packet.header.begin(), packet.header.end());
  out.insert(out.end(), packet.data.begin(), packet.data.end());
  return out;
}

}  // namespace devicesim
