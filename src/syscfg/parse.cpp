#include <cstring>
#include <map>
#include <span>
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

// Where each tag's value lies in the block; a later entry for a tag
// replaces an earlier one before any byte is copied.
using Spans = std::map<std::string, std::span<const uint8_t>>;

base::Status locateEntry(std::span<const uint8_t> block, size_t at, Spans& spans) {
  std::string tag = reversedTag(block, at);
  if (tag != "CNTB") {
    spans[tag] = block.subspan(at + 4, kValueSize);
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
  spans[key] = block.subspan(offset, size);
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
  Spans spans;
  for (size_t i = 0; i < count; ++i) {
    TRY(locateEntry(block, kHeaderSize + i * kEntrySize, spans));
  }
  // Values of a real block lie side by side in it. Indirect entries that
  // point at the same bytes again and again could otherwise make a block of
  // a megabyte ask for gigabytes.
  uint64_t total = 0;
  for (const auto& [tag, value] : spans) total += value.size();
  if (total > block.size()) {
    return base::Error("syscfg: values of " + std::to_string(total) + " bytes do not fit in " +
                       std::to_string(block.size()) + " bytes");
  }
  Entries entries;
  for (const auto& [tag, value] : spans) entries.emplace(tag, Bytes(value.begin(), value.end()));
  return entries;
}

}  // namespace syscfg
