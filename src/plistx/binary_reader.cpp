#include "plistx/binary_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "plistx/binary_format.h"
#include "plistx/limits.h"
#include "plistx/utf.h"

namespace plistx {

namespace {

using namespace bplist;

// What each decoded node costs against the budget, besides its payload
// bytes: the memory a value takes, so that the budget bounds the memory a
// hostile list can make us hold. Containers are charged for their slots
// before they are allocated, strings and data for their bytes.
constexpr uint64_t kNodeCost = sizeof(Value);
constexpr uint64_t kArraySlotCost = sizeof(Value);
constexpr uint64_t kDictSlotCost = sizeof(Dictionary::value_type);
// UTF-16 text takes up to three bytes of UTF-8 per code unit.
constexpr uint64_t kUTF8PerUTF16 = 3;

struct Trailer {
  uint8_t offsetSize = 0;
  uint8_t refSize = 0;
  uint64_t numObjects = 0;
  uint64_t topObject = 0;
  uint64_t tableOffset = 0;
};

double realFromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float floatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Text of ASCII string objects, into out. Bytes above 0x7F do not belong
// there; they are read as Latin-1 so that the result is still valid UTF-8.
void assignASCII(std::string& out, const uint8_t* p, size_t n) {
  std::string_view raw(reinterpret_cast<const char*>(p), n);
  if (IsASCII(raw)) {
    out.assign(raw);
    return;
  }
  out.clear();
  for (uint8_t b : raw) AppendUTF8(out, b);
}

class BinaryReader {
 public:
  BinaryReader(std::span<const uint8_t> in, uint64_t budget) : m_p(in.data()), m_size(in.size()), m_budget(budget) {}

  base::Result<Value> Run() {
    Value root;
    if (!readTrailer() || !readObject(m_t.topObject, 0, root)) return *m_error;
    return root;
  }

 private:
  // Out of line, so that the decoding paths stay small.
  [[gnu::cold, gnu::noinline]] bool fail(std::string text) {
    m_error = base::Error("bplist: " + std::move(text));
    return false;
  }

  bool readTrailer() {
    if (m_size < kMagic.size() + 2 + kTrailerSize) return fail("too short");
    const uint8_t* t = m_p + m_size - kTrailerSize;
    m_t.offsetSize = t[6];
    m_t.refSize = t[7];
    m_t.numObjects = ReadBE(t + 8, 8);
    m_t.topObject = ReadBE(t + 16, 8);
    m_t.tableOffset = ReadBE(t + 24, 8);
    if (m_t.offsetSize < 1 || m_t.offsetSize > 8 || m_t.refSize < 1 || m_t.refSize > 8) {
      return fail("bad offset or reference size");
    }
    uint64_t tableEnd = m_size - kTrailerSize;
    if (m_t.tableOffset <= kMagic.size() || m_t.tableOffset > tableEnd) return fail("offset table out of range");
    if (m_t.numObjects == 0 || m_t.numObjects > (tableEnd - m_t.tableOffset) / m_t.offsetSize) {
      return fail("object count " + std::to_string(m_t.numObjects) + " does not fit the offset table");
    }
    if (m_t.topObject >= m_t.numObjects) return fail("top object out of range");
    return true;
  }

  // Finds where object `ref` starts; objects lie between the magic and the
  // offset table.
  bool objectAt(uint64_t ref, size_t& pos) {
    if (ref >= m_t.numObjects) return fail("reference " + std::to_string(ref) + " out of range");
    uint64_t offset = ReadBE(m_p + m_t.tableOffset + ref * m_t.offsetSize, m_t.offsetSize);
    if (offset < kMagic.size() || offset >= m_t.tableOffset) {
      return fail("object " + std::to_string(ref) + " offset " + std::to_string(offset) + " out of range");
    }
    pos = static_cast<size_t>(offset);
    return true;
  }

  // True when `count` items of `unit` bytes from pos stay inside the objects.
  bool fits(size_t pos, uint64_t count, uint64_t unit) {
    uint64_t bytes;
    if (__builtin_mul_overflow(count, unit, &bytes) || bytes > m_t.tableOffset - pos) {
      return fail("object at " + std::to_string(pos) + " runs past its end");
    }
    return true;
  }

  bool spend(uint64_t cost) {
    if (cost > m_budget) return fail("list expands far beyond its own size");
    m_budget -= cost;
    return true;
  }

  // The size or count of an object: the low nibble, or an integer object
  // that follows the marker when the nibble is 0xF.
  bool readCount(size_t& pos, uint8_t low, uint64_t& count) {
    if (low != kCountFollows) {
      count = low;
      return true;
    }
    if (!fits(pos, 1, 1)) return false;
    uint8_t marker = m_p[pos];
    if (marker >> 4 != kInt || (marker & 0xF) > 3) return fail("bad count marker at " + std::to_string(pos));
    size_t width = size_t{1} << (marker & 0xF);
    if (!fits(pos + 1, 1, width)) return false;
    count = ReadBE(m_p + pos + 1, width);
    pos += 1 + width;
    return true;
  }

  bool readObject(uint64_t ref, int depth, Value& out) {
    size_t pos = 0;
    if (!objectAt(ref, pos) || !spend(kNodeCost)) return false;
    uint8_t marker = m_p[pos++];
    uint8_t low = marker & 0xF;
    switch (marker >> 4) {
      case kSimple:
        if (marker != kTrue && marker != kFalse) break;
        out.Assign(marker == kTrue);
        return true;
      case kInt:
        return readInt(pos, low, out);
      case kReal:
        return readReal(pos, low, out);
      case kDate:
        if (low != 3 || !fits(pos, 1, 8)) break;
        out.Assign(Date{realFromBits(ReadBE(m_p + pos, 8))});
        return true;
      case kData:
        return readData(pos, low, out);
      case kASCII:
      case kUTF16:
        return readString(pos, marker, out);
      case kUID:
        return readUID(pos, low, out);
      case kArray:
      case kSet:
        return readArray(ref, pos, low, depth, out);
      case kDict:
        return readDict(ref, pos, low, depth, out);
      default:
        break;
    }
    return fail("unsupported object marker " + std::to_string(marker) + " at " + std::to_string(pos - 1));
  }

  bool readInt(size_t pos, uint8_t low, Value& out) {
    if (low > 4) return fail("integer of 2^" + std::to_string(low) + " bytes");
    size_t width = size_t{1} << low;
    if (!fits(pos, 1, width)) return false;
    const uint8_t* p = m_p + pos;
    switch (low) {
      case 0: out.Assign(static_cast<uint8_t>(p[0])); return true;
      case 1: out.Assign(static_cast<uint16_t>(ReadBE(p, 2))); return true;
      case 2: out.Assign(static_cast<uint32_t>(ReadBE(p, 4))); return true;
      case 3: out.Assign(static_cast<int64_t>(ReadBE(p, 8))); return true;
      default: break;
    }
    uint64_t high = ReadBE(p, 8), value = ReadBE(p + 8, 8);
    if (high == 0) {
      out.Assign(value);
    } else if (high == ~uint64_t{0} && static_cast<int64_t>(value) < 0) {
      out.Assign(static_cast<int64_t>(value));  // a sign-extended negative
    } else {
      return fail("integer of 16 bytes does not fit 64 bits");
    }
    return true;
  }

  bool readReal(size_t pos, uint8_t low, Value& out) {
    if (low == 2 && fits(pos, 1, 4)) {
      out.Assign(floatFromBits(static_cast<uint32_t>(ReadBE(m_p + pos, 4))));
      return true;
    }
    if (low == 3 && fits(pos, 1, 8)) {
      out.Assign(realFromBits(ReadBE(m_p + pos, 8)));
      return true;
    }
    return m_error ? false : fail("real of 2^" + std::to_string(low) + " bytes");
  }

  bool readData(size_t pos, uint8_t low, Value& out) {
    uint64_t count = 0;
    if (!readCount(pos, low, count) || !fits(pos, count, 1) || !spend(count)) return false;
    out.Assign(Data(m_p + pos, m_p + pos + count));
    return true;
  }

  // Reads the text of a string object (ASCII or UTF-16) into out.
  bool readText(size_t pos, uint8_t marker, std::string& out) {
    uint64_t count = 0;
    if (!readCount(pos, marker & 0xF, count)) return false;
    if (marker >> 4 == kASCII) {
      if (!fits(pos, count, 1) || !spend(count)) return false;
      // Bytes above 0x7F take two bytes each once read as Latin-1.
      if (!IsASCII({reinterpret_cast<const char*>(m_p + pos), count}) && !spend(count)) return false;
      assignASCII(out, m_p + pos, count);
    } else {
      if (!fits(pos, count, 2) || !spend(count * kUTF8PerUTF16)) return false;
      out.clear();
      AppendUTF16BE(out, m_p + pos, count);
    }
    return true;
  }

  bool readString(size_t pos, uint8_t marker, Value& out) {
    std::string text;
    if (!readText(pos, marker, text)) return false;
    out.Assign(std::move(text));
    return true;
  }

  bool readKey(uint64_t ref, Key& key) {
    size_t pos = 0;
    if (!objectAt(ref, pos) || !spend(kNodeCost)) return false;
    uint8_t marker = m_p[pos];
    if (marker >> 4 != kASCII && marker >> 4 != kUTF16) return fail("dictionary key is not a string");
    if (!readText(pos + 1, marker, m_keyText)) return false;
    key = Key(m_keyText);
    return true;
  }

  bool readUID(size_t pos, uint8_t low, Value& out) {
    size_t width = size_t{low} + 1;
    if (width > 8) return fail("UID of " + std::to_string(width) + " bytes");
    if (!fits(pos, 1, width)) return false;
    Dictionary uid;
    uid.emplace(kUIDKey, Value(ReadBE(m_p + pos, width)));
    out.Assign(std::move(uid));
    return true;
  }

  // Puts a container on the path of open containers while its members
  // decode; a member that leads back to one on the path is a cycle. The path
  // is at most kMaxDepth long and usually a few entries, so a scan is cheaper
  // than marking every object.
  bool enter(uint64_t ref, int depth) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    for (int i = 0; i < depth; ++i) {
      if (m_path[i] == ref) return fail("reference cycle through object " + std::to_string(ref));
    }
    m_path[depth] = ref;
    return true;
  }

  uint64_t refAt(size_t pos, uint64_t index) const {
    return ReadBE(m_p + pos + index * m_t.refSize, m_t.refSize);
  }

  bool readArray(uint64_t ref, size_t pos, uint8_t low, int depth, Value& out) {
    uint64_t count = 0;
    if (!readCount(pos, low, count) || !fits(pos, count, m_t.refSize) || !enter(ref, depth) ||
        !spend(count * kArraySlotCost)) {
      return false;
    }
    Array items(count);
    for (uint64_t i = 0; i < count; ++i) {
      if (!readObject(refAt(pos, i), depth + 1, items[i])) return false;
    }
    out.Assign(std::move(items));
    return true;
  }

  bool readDict(uint64_t ref, size_t pos, uint8_t low, int depth, Value& out) {
    uint64_t count = 0;
    if (!readCount(pos, low, count) || !fits(pos, count, 2 * uint64_t{m_t.refSize}) || !enter(ref, depth) ||
        !spend(count * kDictSlotCost)) {
      return false;
    }
    std::vector<Dictionary::value_type> entries(count);
    for (uint64_t i = 0; i < count; ++i) {
      auto& [key, value] = entries[i];
      if (!readKey(refAt(pos, i), key) || !readObject(refAt(pos, count + i), depth + 1, value)) return false;
    }
    // A repeated key keeps the last value, as a dictionary being filled would.
    Dictionary dict = Dictionary::FromUnsorted(std::move(entries));
    out.Assign(std::move(dict));
    return true;
  }

  const uint8_t* m_p;
  size_t m_size;
  Trailer m_t;
  // Open containers by depth: m_path[d] is the container at depth d.
  std::array<uint64_t, kMaxDepth> m_path;
  uint64_t m_budget;
  std::optional<base::Error> m_error;
  // The text of the key being read, kept so its memory is reused.
  std::string m_keyText;
};

}  // namespace

base::Result<Value> DecodeBinary(std::span<const uint8_t> bytes) {
  return DecodeBinary(bytes, std::min<uint64_t>(kMaxBinaryExpansion * bytes.size(), kMaxDecodedBytes));
}

base::Result<Value> DecodeBinary(std::span<const uint8_t> bytes, uint64_t budget) {
  if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    return base::Error("bplist: missing bplist00 header");
  }
  // The budget keeps hostile lists well inside memory, but the memory may be
  // short already: running out is this list's failure, not the program's.
  try {
    return BinaryReader(bytes, budget).Run();
  } catch (const std::bad_alloc&) {
    return base::Error("bplist: out of memory");
  }
}

}  // namespace plistx
