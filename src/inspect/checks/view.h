// Typed reads over one RawData: the only way checks read raw values, so
// that every check converts values the same way. A value of the wrong kind
// reads as empty text or as a number that was not found.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/collect/raw_data.h"
#include "plistx/value.h"

namespace inspect {

// A value as a signed 64-bit integer: integers of any width (unsigned ones
// above the range saturate) and finite reals inside the range, truncated
// toward zero. Anything else, NaN and infinities included, is not found.
std::optional<int64_t> NumberOf(const plistx::Value* v);

// a + b, held at the ends of the 64-bit range instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b);

class view {
 public:
  explicit view(const RawData& raw) : m_raw(&raw) {}

  const RawData& raw() const { return *m_raw; }

  // A root lockdown value (null when absent).
  const plistx::Value* root(std::string_view key) const;
  // A named lockdown domain (null when not read).
  const plistx::Dictionary* domain(std::string_view name) const;
  // A value of a named lockdown domain (null when absent).
  const plistx::Value* domainValue(std::string_view domain, std::string_view key) const;

  // Root value as text, trimmed.
  std::string str(std::string_view key) const;
  // Root value as a number.
  std::optional<int64_t> num(std::string_view key) const;
  // A root value that is a boolean; none for anything else.
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<int64_t> domainNum(std::string_view domain, std::string_view key) const;
  // Domain value as text, not trimmed.
  std::string domainStr(std::string_view domain, std::string_view key) const;
  // A domain value that is a boolean; none for anything else.
  std::optional<bool> domainBool(std::string_view domain, std::string_view key) const;
  // MobileGestalt value as text, trimmed; empty when MobileGestalt was not read.
  std::string gestaltStr(std::string_view key) const;
  // The first of keys whose platform IORegistry value reads as non-blank
  // text, trimmed.
  std::string platformStr(std::initializer_list<std::string_view> keys) const;
  // A SysCfg entry's bytes (null when absent).
  const syscfg::Bytes* sys(std::string_view tag) const;
  // A SysCfg entry as printable text (empty when absent or not text).
  std::string sysText(std::string_view tag) const;
  // A SysCfg entry as a MAC address "a4:83:e7:01:02:03": at least 6 bytes,
  // not all zero; else empty.
  std::string sysMAC(std::string_view tag) const;
  // A 16-byte SysCfg colour entry as its decimal colour code (bytes 12–15,
  // little-endian); empty for any other length or a zero code.
  std::string sysColor(std::string_view tag) const;
  // (device colour, enclosure colour): each the first non-empty of
  // lockdown, MobileGestalt and SysCfg.
  std::pair<std::string, std::string> colors() const;

 private:
  const RawData* m_raw;
};

// Text of a value as the accessors read it (see plistx::String), trimmed.
std::string TrimmedText(const plistx::Value* v);
// Text with surrounding white space removed.
std::string Trim(std::string_view s);
// The non-empty ones of parts, in order, with sep between them.
std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view sep);
// Whether a and b are equal when ASCII letters are compared without case.
bool EqualFold(std::string_view a, std::string_view b);

// The colour's name: a "#" code unchanged; else the device table's name
// (front or back), else the built-in fallbacks; empty when unknown.
std::string colorName(std::string_view lang, std::string_view productType, std::string_view code, bool front);
// "{name} (code {code})", "code {code}", a "#" code unchanged, or empty.
std::string colorText(std::string_view lang, std::string_view productType, std::string_view code, bool front);

}  // namespace inspect
