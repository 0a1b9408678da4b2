// The text of a dictionary key. Keys of device lists are names such as
// "IORegistryEntryChildren" or "AppleRawMaxCapacity": often longer than the
// 15 characters std::string keeps without the heap, rarely longer than 30.
// A Key holds up to 30 bytes inside itself, so decoding an IORegistry does
// not allocate once per key; longer keys go to the heap. It is the size of a
// std::string and reads as a std::string_view.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace plistx {

class Key {
 public:
  Key() noexcept : m_u{} {}
  Key(std::string_view text) { assign(text); }
  Key(const char* text) : Key(std::string_view(text)) {}
  Key(const std::string& text) : Key(std::string_view(text)) {}
  Key(const Key& other) : Key(other.view()) {}
  Key(Key&& other) noexcept : m_u(other.m_u) { other.setInline(0); }
  Key& operator=(const Key& other) {
    if (this != &other) *this = Key(other);
    return *this;
  }
  Key& operator=(Key&& other) noexcept {
    if (this != &other) {
      release();
      m_u = other.m_u;
      other.setInline(0);
    }
    return *this;
  }
  ~Key() { release(); }

  const char* data() const { return onHeap() ? m_u.heap.ptr : m_u.bytes; }
  const char* c_str() const { return data(); }
  size_t size() const { return onHeap() ? m_u.heap.size : m_u.bytes[kTagAt]; }
  bool empty() const { return size() == 0; }

  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  // Compares with anything that reads as text, another Key included, byte
  // by byte as std::string does.
  friend bool operator==(const Key& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const Key& a, std::string_view b) { return a.view() <=> b; }
  // Key against Key, as a template so that it never competes with the
  // above when the other side only converts to a Key (a literal, say).
  template <std::same_as<Key> K>
  friend bool operator==(const Key& a, const K& b) {
    return a.view() == b.view();
  }
  template <std::same_as<Key> K>
  friend std::strong_ordering operator<=>(const Key& a, const K& b) {
    return a.view() <=> b.view();
  }

 private:
  // The last byte holds the length of an inline key (0 to 30, followed by
  // a terminating zero) or kOnHeap.
  static constexpr size_t kSize = 32;
  static constexpr size_t kTagAt = kSize - 1;
  static constexpr size_t kMaxInline = kSize - 2;
  static constexpr char kOnHeap = static_cast<char>(0x7F);

  bool onHeap() const { return m_u.bytes[kTagAt] == kOnHeap; }

  void setInline(size_t n) {
    m_u.bytes[n] = '\0';
    m_u.bytes[kTagAt] = static_cast<char>(n);
  }

  void assign(std::string_view text);
  void release() noexcept;

  union Storage {
    char bytes[kSize];
    struct {
      char* ptr;
      size_t size;
    } heap;
  } m_u;
};

std::ostream& operator<<(std::ostream& os, const Key& key);

}  // namespace plistx
