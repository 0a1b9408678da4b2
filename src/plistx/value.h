// A decoded property-list value. Integers keep their signedness and width, so
// that -1 and 2^64-1 stay apart and a re-encoded list says what the device
// said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plistx/flat_map.h"

namespace plistx {

class Value;

using Data = std::vector<uint8_t>;
using Array = std::vector<Value>;
// Keys in byte order, as one sorted array (see flat_map.h: a change to a
// dictionary moves its entries).
using Dictionary = FlatMap<Value>;

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the property
// list epoch.
struct Date {
  double seconds = 0;
  bool operator==(const Date&) const = default;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, std::string, bool, int8_t, int16_t, int32_t, int64_t, uint8_t,
                               uint16_t, uint32_t, uint64_t, float, double, Data, Date, Array, Dictionary>;

  Value() = default;
  Value(std::string s) : m_v(std::move(s)) {}
  Value(const char* s) : m_v(std::string(s)) {}
  Value(std::string_view s) : m_v(std::string(s)) {}
  Value(bool b) : m_v(b) {}
  Value(int8_t i) : m_v(i) {}
  Value(int16_t i) : m_v(i) {}
  Value(int32_t i) : m_v(i) {}
  Value(int64_t i) : m_v(i) {}
  Value(uint8_t i) : m_v(i) {}
  Value(uint16_t i) : m_v(i) {}
  Value(uint32_t i) : m_v(i) {}
  Value(uint64_t i) : m_v(i) {}
  Value(float f) : m_v(f) {}
  Value(double f) : m_v(f) {}
  Value(Data d) : m_v(std::move(d)) {}
  Value(Date d) : m_v(d) {}
  Value(Array a) : m_v(std::move(a)) {}
  Value(Dictionary d) : m_v(std::move(d)) {}

  // "None": what a missing key or a failed Path yields.
  bool IsNone() const { return std::holds_alternative<std::monostate>(m_v); }
  bool IsString() const { return std::holds_alternative<std::string>(m_v); }
  bool IsBool() const { return std::holds_alternative<bool>(m_v); }
  bool IsInteger() const { return m_v.index() >= 3 && m_v.index() <= 10; }
  bool IsSignedInteger() const { return m_v.index() >= 3 && m_v.index() <= 6; }
  bool IsReal() const { return m_v.index() == 11 || m_v.index() == 12; }
  bool IsData() const { return std::holds_alternative<Data>(m_v); }
  bool IsDate() const { return std::holds_alternative<Date>(m_v); }
  bool IsArray() const { return std::holds_alternative<Array>(m_v); }
  bool IsDict() const { return std::holds_alternative<Dictionary>(m_v); }

  // Typed views; null when the value is of another kind.
  const std::string* AsString() const { return std::get_if<std::string>(&m_v); }
  const Data* AsData() const { return std::get_if<Data>(&m_v); }
  const Array* AsArray() const { return std::get_if<Array>(&m_v); }
  const Dictionary* AsDict() const { return std::get_if<Dictionary>(&m_v); }
  const Date* AsDate() const { return std::get_if<Date>(&m_v); }
  Array* AsArray() { return std::get_if<Array>(&m_v); }
  Dictionary* AsDict() { return std::get_if<Dictionary>(&m_v); }

  const Storage& storage() const { return m_v; }

  // Replaces the value with x, moved straight into place: decoders fill
  // hundreds of thousands of values and skip a temporary Value each time.
  // x must be exactly one of the kinds above.
  template <typename T>
  void Assign(T&& x) {
    m_v.emplace<std::decay_t<T>>(std::forward<T>(x));
  }

  bool operator==(const Value& other) const { return m_v == other.m_v; }

 private:
  Storage m_v;
};

// ---- Accessors: the one way the program reads typed values out of decoded
// lists. A value of the wrong kind reads as empty, never as an error.

// An integer of any signedness and width as a 64-bit integer (an unsigned
// value above INT64_MAX wraps as a cast does); a real truncated toward zero;
// anything else, or nothing, gives 0.
int64_t Int(const Value& v);
int64_t Int(const Value* v);

// True only for the boolean true.
bool Bool(const Value& v);
bool Bool(const Value* v);

// The value when it is a dictionary, else none (null).
const Dictionary* Dict(const Value& v);
const Dictionary* Dict(const Value* v);

// Follows dictionary keys from v; null as soon as a step is not a dictionary
// or lacks the key.
const Value* Path(const Value& v, std::initializer_list<std::string_view> keys);
const Value* Path(const Dictionary& d, std::initializer_list<std::string_view> keys);

// A text and whether the value is text. A string is text; a byte string is
// text when, after its trailing zero bytes are cut off, it is valid UTF-8
// holding no character below 32 other than tab (so empty data and all-zero
// data are the empty text); nothing else is.
std::optional<std::string> String(const Value& v);
std::optional<std::string> String(const Value* v);

// Looks a key up in a dictionary; null when absent.
const Value* Get(const Dictionary& d, std::string_view key);

}  // namespace plistx
