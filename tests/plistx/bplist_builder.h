// Builds binary property lists byte by byte, so tests can state exactly
// what a reader meets, including broken offsets and trailers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plistx::testing {

using Bytes = std::vector<uint8_t>;

struct RawList {
  std::vector<Bytes> objects{};  // each object's bytes, marker first
  uint64_t top = 0;
  uint8_t offsetSize = 1;
  uint8_t refSize = 1;
  // Overrides for the trailer and single offsets, to make a list lie.
  std::optional<uint64_t> numObjects{};
  std::optional<uint64_t> tableOffset{};
  std::vector<std::pair<size_t, uint64_t>> offsets{};
};

inline void appendBE(Bytes& out, uint64_t v, size_t width) {
  for (size_t i = width; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes Build(const RawList& list) {
  Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<uint64_t> offsets;
  for (const Bytes& object : list.objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  for (auto [index, offset] : list.offsets) offsets[index] = offset;
  uint64_t table = out.size();
  for (uint64_t offset : offsets) appendBE(out, offset, list.offsetSize);
  out.insert(out.end(), 6, 0);
  out.push_back(list.offsetSize);
  out.push_back(list.refSize);
  appendBE(out, list.numObjects.value_or(list.objects.size()), 8);
  appendBE(out, list.top, 8);
  appendBE(out, list.tableOffset.value_or(table), 8);
  return out;
}

// An ASCII string object.
inline Bytes Ascii(const std::string& s) {
  Bytes b = {static_cast<uint8_t>(0x50 | s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

}  // namespace plistx::testing
