// Layout of binary property lists ("bplist00"): an 8-byte magic, the objects,
// a table of object offsets, and a 32-byte trailer that locates the table.
// Each object starts with a marker byte: the high nibble is its kind, the low
// nibble its size or count (0xF: the count follows as an integer object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plistx::bplist {

inline constexpr std::string_view kMagic = "bplist00";
inline constexpr size_t kTrailerSize = 32;

// Kinds (high nibble of the marker).
inline constexpr uint8_t kSimple = 0x0;  // 0x08 false, 0x09 true
inline constexpr uint8_t kInt = 0x1;     // 2^n bytes, big-endian
inline constexpr uint8_t kReal = 0x2;    // 2^n bytes, IEEE 754 big-endian
inline constexpr uint8_t kDate = 0x3;    // 0x33: 8-byte real, seconds since 2001
inline constexpr uint8_t kData = 0x4;
inline constexpr uint8_t kASCII = 0x5;
inline constexpr uint8_t kUTF16 = 0x6;   // count in 16-bit code units
inline constexpr uint8_t kUID = 0x8;     // n+1 bytes
inline constexpr uint8_t kArray = 0xA;
inline constexpr uint8_t kSet = 0xC;
inline constexpr uint8_t kDict = 0xD;    // count key refs, then count value refs

inline constexpr uint8_t kFalse = 0x08;
inline constexpr uint8_t kTrue = 0x09;
inline constexpr uint8_t kCountFollows = 0x0F;

// The dictionary key under which a UID (an object reference of keyed
// archives) appears, as XML lists write it.
inline constexpr std::string_view kUIDKey = "CF$UID";

// Big-endian unsigned integer of `size` bytes (1 to 8). The common widths
// get single loads, since offsets and references are read for every object.
inline uint64_t ReadBE(const uint8_t* p, size_t size) {
  switch (size) {
    case 1:
      return p[0];
    case 2:
      return uint64_t{p[0]} << 8 | p[1];
    case 4: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return __builtin_bswap32(v);
    }
    case 8: {
      uint64_t v;
      std::memcpy(&v, p, 8);
      return __builtin_bswap64(v);
    }
    default: {
      uint64_t v = 0;
      for (size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
      return v;
    }
  }
}

// The fewest bytes (1, 2, 4 or 8) that hold v.
inline uint8_t WidthFor(uint64_t v) {
  if (v <= 0xFF) return 1;
  if (v <= 0xFFFF) return 2;
  if (v <= 0xFFFFFFFF) return 4;
  return 8;
}

}  // namespace plistx::bplist
