/*
 * Builds AFC request frames and reads answer frames from a stream. EncodeAFCRequest writes the
 * 40-byte header and then the payload. ReadAFCPacket reads a header, checks its magic, packet
 * number and lengths in that order, and then pulls the payload and data bodies through readBody.
 * CheckAFCStatus turns a status answer into success or an AFCError. Every header integer goes
 * through the little-endian helpers.
 */
#include "services/afc_packet.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace services {

namespace {

constexpr std::array<uint8_t, 8> kMagic = {'C', 'F', 'A', '6', 'L', 'P', 'A', 'A'};
// Bodies grow in steps of this size as their bytes arrive, so that a length
// announced by a peer that then sends nothing costs no memory.
constexpr size_t kBodyStep = 1024 * 1024;

// A size of 0 returns an empty body without touching the stream. A size of 2.5 MiB takes three
// reads, growing the buffer to 1, then 2, then 2.5 MiB.
base::Result<std::vector<uint8_t>> readBody(base::Stream& stream, uint64_t size) {
  std::vector<uint8_t> body;
  while (body.size() < size) {
    const size_t start = body.size();
    body.resize(start + std::min<uint64_t>(size - start, kBodyStep));
    base::Status read = base::ReadFull(stream, std::span(body).subspan(start));
    // The header came before, so any end of stream here is cut off.
    if (!read.ok()) return base::Is(read.error(), base::ErrEOF) ? base::ErrUnexpectedEOF : read.error();
  }
  return body;
}

}  // namespace

base::Error MakeAFCError(uint64_t code) {
  return base::Error::WithPayload(fmt::format("afc status {}", code), AFCError{code});
}

void PutUint64LE(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetUint64LE(const uint8_t* bytes) {
  uint64_t value = 0;
  // Walks from the last byte down, so the bytes 01 02 00 00 00 00 00 00 give 0x0201, which is 513.
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

std::vector<uint8_t> EncodeAFCRequest(uint64_t number, uint64_t operation, std::span<const uint8_t> payload) {
  const uint64_t length = kAFCHeaderSize + payload.size();
  std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
  out.reserve(length);
  PutUint64LE(out, length);
  // A request carries no data, so the entire length and this length are the same: an 8-byte
  // payload gives 48 for both.
  PutUint64LE(out, length);
  PutUint64LE(out, number);
  PutUint64LE(out, operation);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

base::Result<AFCPacket> ReadAFCPacket(base::Stream& stream, uint64_t expectedNumber) {
  std::array<uint8_t, kAFCHeaderSize> header;
  TRY(base::ReadFull(stream, header));
  if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) return base::Error("afc: bad magic");
  const uint64_t entireLength = GetUint64LE(&header[8]);
  const uint64_t thisLength = GetUint64LE(&header[16]);
  AFCPacket packet;
  packet.number = GetUint64LE(&header[24]);
  packet.operation = GetUint64LE(&header[32]);
  if (packet.number != expectedNumber) {
    return base::Error(fmt::format("afc: reply to packet {}, expected {}", packet.number, expectedNumber));
  }
  // Besides rejecting absurd frames, this check keeps both subtractions below from wrapping
  // around, because this length must lie between 40 and the entire length.
  if (thisLength < kAFCHeaderSize || thisLength > entireLength || entireLength > kAFCMaxPacket) {
    return base::Error(fmt::format("afc: bad packet lengths {}/{}", thisLength, entireLength));
  }
  packet.payload = TRY(readBody(stream, thisLength - kAFCHeaderSize));
  packet.data = TRY(readBody(stream, entireLength - thisLength));
  return packet;
}

base::Status CheckAFCStatus(const AFCPacket& packet) {
  if (packet.operation != kAFCOpStatus) return base::Ok();
  if (packet.payload.size() < 8) return base::Error("afc: short status");
  const uint64_t code = GetUint64LE(packet.payload.data());
  if (code != 0) return MakeAFCError(code);
  return base::Ok();
}

}  // namespace services
