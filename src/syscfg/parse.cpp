#include <cstring>
#include <string>

#include "syscfg/syscfg.h"

namespace syscfg {

const base::Error ErrNotSysCfg = base::Error::Sentinel("syscfg: not a syscfg block");

namespace {

constexpr size_t kHeaderSize = 24;
constexpr size_t kCountOffset = 20;
constexpr size_t kEntrySize = 20;
constexpr size_t kValueSize = 16;

uint32_t readLE32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// Tags are stored with their bytes in reverse order ("gfCS" is SCfg).
std::string reversedTag(std::span<const uint8_t> bytes, size_t at) {
  return std::string{char(bytes[at + 3]), char(bytes[at + 2]), char(bytes[at + 1]), char(bytes[at])};
}

base::Status parseEntry(std::span<const uint8_t> block, size_t at, Entries& entries) {
  std::string tag = reversedTag(block, at);
  if (tag != "CNTB") {
    auto value = block.subspan(at + 4, kValueSize);
    entries[tag] = Bytes(value.begin(), value.end());
    return base::Ok();
  }
  std::string key = reversedTag(block, at + 4);
  uint32_t size = readLE32(block, at + 8);
  uint32_t offset = readLE32(block, at + 12);
  // 64-bit sum: a size and an offset near 4 GiB must not wrap into range.
  if (uint64_t(size) + uint64_t(offset) > block.size()) {
    return base::Error("syscfg: " + key + ": " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                       " lie outside the block");
  }
  auto value = block.subspan(offset, size);
  entries[key] = Bytes(value.begin(), value.end());
  return base::Ok();
}

}  // namespace

base::Result<Entries> Parse(std::span<const uint8_t> block) {
  if (block.size() < kHeaderSize || std::memcmp(block.data(), "gfCS", 4) != 0) return ErrNotSysCfg;
  uint32_t count = readLE32(block, kCountOffset);
  // In 64 bits: twenty times a hostile count overflows 32.
  if (kHeaderSize + uint64_t(count) * kEntrySize > block.size()) {
    return base::Error("syscfg: " + std::to_string(count) + " entries do not fit in " + std::to_string(block.size()) +
                       " bytes");
  }
  Entries entries;
  for (size_t i = 0; i < count; ++i) {
    TRY(parseEntry(block, kHeaderSize + i * kEntrySize, entries));
  }
  return entries;
}

}  // namespace syscfg
