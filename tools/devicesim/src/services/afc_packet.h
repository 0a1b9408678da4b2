// AFC packets as the device reads and writes them: a 40-byte header of five
// little-endian 64-bit fields (magic "CFA6LPAA", entire length, header
// length, packet number, operation), a header payload, then data.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "base/stream.h"

namespace devicesim {

namespace afc {

inline constexpr uint64_t kOpStatus = 1;
inline constexpr uint64_t kOpData = 2;
inline constexpr uint64_t kOpReadDir = 3;
inline constexpr uint64_t kOpGetFileInfo = 10;
inline constexpr uint64_t kOpFileOpen = 13;
inline constexpr uint64_t kOpFileOpenResult = 14;
inline constexpr uint64_t kOpFileRead = 15;
inline constexpr uint64_t kOpFileClose = 20;

inline constexpr uint64_t kSuccess = 0;
inline constexpr uint64_t kUnknownPacketType = 6;
inline constexpr uint64_t kInvalidArgument = 7;
inline constexpr uint64_t kObjectNotFound = 8;
inline constexpr uint64_t kObjectIsDirectory = 9;
inline constexpr uint64_t kPermissionDenied = 10;

inline constexpr size_t kHeaderSize = 40;
inline constexpr uint64_t kMaxPacket = 64ull * 1024 * 1024;

}  // namespace afc

struct AFCPacket {
  uint64_t number = 0;
  uint64_t operation = 0;
  std::vector<uint8_t> header;  // the header payload
  std::vector<uint8_t> data;
};

// Reads one packet; fails on a bad magic or impossible lengths, after which
// the connection cannot be trusted.
base::Result<AFCPacket> ReadAFCPacket(base::Stream& stream);

// Header, header payload and data in one buffer.
std::vector<uint8_t> EncodeAFCPacket(const AFCPacket& packet);

// A little-endian 64-bit number at `at`, or 0 when the bytes end before.
uint64_t ReadLE64(const std::vector<uint8_t>& bytes, size_t at);
void AppendLE64(std::vector<uint8_t>& out, uint64_t value);

}  // namespace devicesim
