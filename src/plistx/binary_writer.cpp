// Writer of binary property lists in time linear in the size of the value:
// one pass flattens the tree into a numbered object list (sharing equal
// strings, which keeps repeated keys small), a second writes each object
// once, then the offset table and the trailer follow.
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "plistx/binary_format.h"
#include "plistx/codec.h"
#include "plistx/limits.h"
#include "plistx/utf.h"

namespace plistx {

namespace {

using namespace bplist;

void appendBE(std::vector<uint8_t>& out, uint64_t v, size_t width) {
  for (size_t i = width; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A marker with its count: in the low nibble when it fits, else as an
// integer object after it.
void appendMarker(std::vector<uint8_t>& out, uint8_t kind, uint64_t count) {
  if (count < kCountFollows) {
    out.push_back(static_cast<uint8_t>(kind << 4 | count));
    return;
  }
  out.push_back(static_cast<uint8_t>(kind << 4 | kCountFollows));
  uint8_t width = WidthFor(count);
  out.push_back(static_cast<uint8_t>(kInt << 4 | std::countr_zero(width)));
  appendBE(out, count, width);
}

template <typename T>
uint64_t bitsOf(T real) {
  if constexpr (sizeof(T) == 4) {
    uint32_t bits;
    std::memcpy(&bits, &real, 4);
    return bits;
  } else {
    uint64_t bits;
    std::memcpy(&bits, &real, 8);
    return bits;
  }
}

class BinaryWriter {
 public:
  base::Result<std::vector<uint8_t>> Run(const Value& root) {
    uint64_t top;
    if (!flatten(root, 0, top)) return *m_error;
    m_refSize = WidthFor(m_objects.size() - 1);
    m_out.insert(m_out.end(), kMagic.begin(), kMagic.end());
    std::vector<uint64_t> offsets;
    offsets.reserve(m_objects.size());
    for (const Object& object : m_objects) {
      offsets.push_back(m_out.size());
      writeObject(object);
    }
    uint64_t tableOffset = m_out.size();
    uint8_t offsetSize = WidthFor(offsets.back());
    for (uint64_t offset : offsets) appendBE(m_out, offset, offsetSize);
    m_out.insert(m_out.end(), 6, 0);  // unused bytes and sort version
    m_out.push_back(offsetSize);
    m_out.push_back(m_refSize);
    appendBE(m_out, m_objects.size(), 8);
    appendBE(m_out, top, 8);
    appendBE(m_out, tableOffset, 8);
    return std::move(m_out);
  }

 private:
  // One object to write: a string (value null) or any other value; the
  // references of a container are m_refs[refs, refs + count), for a
  // dictionary its keys and then its values.
  struct Object {
    const Value* value;
    std::string_view text;
    size_t refs = 0;
    size_t count = 0;
  };

  bool fail(std::string text) {
    m_error = base::Error(std::move(text));
    return false;
  }

  uint64_t addString(std::string_view text) {
    auto [it, added] = m_strings.try_emplace(text, m_objects.size());
    if (added) m_objects.push_back({nullptr, text});
    return it->second;
  }

  bool flatten(const Value& value, int depth, uint64_t& index) {
    if (const std::string* s = value.AsString()) {
      index = addString(*s);
      return true;
    }
    if (value.IsNone()) return fail("an empty value has no property-list form");
    index = m_objects.size();
    m_objects.push_back({&value, {}});
    if (const Array* a = value.AsArray()) return flattenArray(*a, depth, index);
    if (const Dictionary* d = value.AsDict()) return flattenDict(*d, depth, index);
    return true;
  }

  bool flattenArray(const Array& items, int depth, uint64_t index) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    size_t base = m_refs.size();
    m_refs.resize(base + items.size());
    m_objects[index].refs = base;
    m_objects[index].count = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
      // Children grow m_refs, so the slot is filled after the call.
      uint64_t child;
      if (!flatten(items[i], depth + 1, child)) return false;
      m_refs[base + i] = child;
    }
    return true;
  }

  bool flattenDict(const Dictionary& dict, int depth, uint64_t index) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    size_t base = m_refs.size(), n = dict.size();
    m_refs.resize(base + 2 * n);
    m_objects[index].refs = base;
    m_objects[index].count = n;
    size_t i = 0;
    for (const auto& [key, item] : dict) {
      m_refs[base + i] = addString(key);
      uint64_t child;
      if (!flatten(item, depth + 1, child)) return false;
      m_refs[base + n + i] = child;
      ++i;
    }
    return true;
  }

  void writeObject(const Object& object) {
    if (!object.value) return writeString(object.text);
    std::visit([&](const auto& x) { writeValue(x, object); }, object.value->storage());
  }

  void writeString(std::string_view text) {
    if (IsASCII(text)) {
      appendMarker(m_out, kASCII, text.size());
      m_out.insert(m_out.end(), text.begin(), text.end());
      return;
    }
    m_units.clear();
    AppendUTF16(m_units, text);
    appendMarker(m_out, kUTF16, m_units.size());
    for (char16_t unit : m_units) appendBE(m_out, unit, 2);
  }

  void writeRefs(const Object& object, size_t count) {
    for (size_t i = 0; i < count; ++i) appendBE(m_out, m_refs[object.refs + i], m_refSize);
  }

  // Strings and empty values never reach here: flatten() takes them out.
  void writeValue(std::monostate, const Object&) {}
  void writeValue(const std::string&, const Object&) {}

  void writeValue(bool b, const Object&) { m_out.push_back(b ? kTrue : kFalse); }

  // Unsigned integers keep their width, so that a re-encoded list says what
  // was read; signed ones take 8 bytes and uint64 takes 16, so that -1 and
  // 2^64-1 stay apart.
  template <typename T>
    requires std::is_integral_v<T>
  void writeValue(T i, const Object&) {
    if constexpr (std::is_same_v<T, uint64_t>) {
      m_out.push_back(kInt << 4 | 4);
      appendBE(m_out, 0, 8);
      appendBE(m_out, i, 8);
    } else if constexpr (std::is_signed_v<T>) {
      m_out.push_back(kInt << 4 | 3);
      appendBE(m_out, static_cast<uint64_t>(static_cast<int64_t>(i)), 8);
    } else {
      m_out.push_back(static_cast<uint8_t>(kInt << 4 | std::countr_zero(sizeof(T))));
      appendBE(m_out, i, sizeof(T));
    }
  }

  template <typename T>
    requires std::is_floating_point_v<T>
  void writeValue(T r, const Object&) {
    m_out.push_back(static_cast<uint8_t>(kReal << 4 | (sizeof(T) == 4 ? 2 : 3)));
    appendBE(m_out, bitsOf(r), sizeof(T));
  }

  void writeValue(const Data& d, const Object&) {
    appendMarker(m_out, kData, d.size());
    m_out.insert(m_out.end(), d.begin(), d.end());
  }

  void writeValue(const Date& d, const Object&) {
    m_out.push_back(kDate << 4 | 3);
    appendBE(m_out, bitsOf(d.seconds), 8);
  }

  void writeValue(const Array&, const Object& object) {
    appendMarker(m_out, kArray, object.count);
    writeRefs(object, object.count);
  }

  void writeValue(const Dictionary&, const Object& object) {
    appendMarker(m_out, kDict, object.count);
    writeRefs(object, 2 * object.count);
  }

  std::vector<Object> m_objects;
  std::vector<uint64_t> m_refs;
  std::unordered_map<std::string_view, uint64_t> m_strings;
  std::vector<char16_t> m_units;
  std::vector<uint8_t> m_out;
  uint8_t m_refSize = 1;
  std::optional<base::Error> m_error;
};

}  // namespace

base::Result<std::vector<uint8_t>> EncodeBinary(const Value& value) { return BinaryWriter().Run(value); }

}  // namespace plistx
