/*
 * Reads typed values out of decoded property lists without ever failing: a value of the wrong kind
 * gives 0, false, null or nullopt. Int and Bool inspect the variant directly, and Path walks
 * nested dictionaries through Get. String accepts strings, and byte strings that read as plain
 * text. Each pointer overload maps null to the same empty result.
 */
#include "plistx/value.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "plistx/utf.h"

namespace plistx {

namespace {

// Truncates toward zero. Values beyond the 64-bit range saturate and NaN
// gives 0, where a plain cast would be undefined.
int64_t truncateReal(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable as a double, and casting it or anything larger is undefined.
  // -2^63 itself casts exactly, so only values below it saturate.
  if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (d < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// True when s is UTF-8 holding no control character other than tab.
bool isPlainText(std::string_view s) {
  while (!s.empty()) {
    auto b = static_cast<uint8_t>(s[0]);
    if (b < 0x80) {
      // Tab is the only control character allowed, so data holding a newline or an interior zero
      // byte is not text.
      if (b < 32 && b != '\t') return false;
      s.remove_prefix(1);
      continue;
    }
    char32_t cp;
    size_t len = DecodeUTF8(s, cp);
    // Invalid UTF-8 means the bytes are not text.
    if (len == 0) return false;
    s.remove_prefix(len);
  }
  return true;
}

}  // namespace

int64_t Int(const Value& v) {
  return std::visit(
      [](const auto& x) -> int64_t {
        using T = std::decay_t<decltype(x)>;
        // bool counts as integral, so it must be tested first, or true would read as 1.
        if constexpr (std::is_same_v<T, bool>) {
          return 0;
        } else if constexpr (std::is_integral_v<T>) {
          return static_cast<int64_t>(x);
        } else if constexpr (std::is_floating_point_v<T>) {
          return truncateReal(x);
        } else {
          return 0;
        }
      },
      v.storage());
}

int64_t Int(const Value* v) { return v ? Int(*v) : 0; }

bool Bool(const Value& v) {
  const bool* b = std::get_if<bool>(&v.storage());
  return b && *b;
}

bool Bool(const Value* v) { return v && Bool(*v); }

const Dictionary* Dict(const Value& v) { return v.AsDict(); }

const Dictionary* Dict(const Value* v) { return v ? v->AsDict() : nullptr; }

const Value* Get(const Dictionary& d, std::string_view key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &it->second;
}

const Value* Path(const Value& v, std::initializer_list<std::string_view> keys) {
  const Value* at = &v;
  for (std::string_view key : keys) {
    const Dictionary* d = at->AsDict();
    if (!d) return nullptr;
    at = Get(*d, key);
    if (!at) return nullptr;
  }
  return at;
}

const Value* Path(const Dictionary& d, std::initializer_list<std::string_view> keys) {
  // A dictionary is not itself a Value, so an empty path has nothing to yield.
  if (keys.size() == 0) return nullptr;
  // The first key is looked up in d itself. Each later key needs the value reached so far to be a
  // dictionary.
  auto key = keys.begin();
  const Value* first = Get(d, *key);
  if (!first) return nullptr;
  const Value* at = first;
  for (++key; key != keys.end(); ++key) {
    const Dictionary* inner = at->AsDict();
    if (!inner) return nullptr;
    at = Get(*inner, *key);
    if (!at) return nullptr;
  }
  return at;
}

std::optional<std::string> String(const Value& v) {
  if (const std::string* s = v.AsString()) return *s;
  const Data* data = v.AsData();
  if (!data) return std::nullopt;
  // Trailing zero bytes are dropped first, so "abc\0\0" reads as "abc". Zeros left inside the data
  // fail the text check.
  size_t end = data->size();
  while (end > 0 && (*data)[end - 1] == 0) --end;
  std::string_view text(reinterpret_cast<const char*>(data->data()), end);
  if (!isPlainText(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> String(const Value* v) {
  if (!v) return std::nullopt;
  return String(*v);
}

}  // namespace plistx
