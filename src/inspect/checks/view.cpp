/*
 * Implements the typed reads over one RawData. Each accessor looks a value up in the lockdown root
 * or a domain, MobileGestalt, the platform IORegistry entry or SysCfg, then converts it through
 * the shared helpers, so a missing source, a missing key and a value of the wrong kind all come
 * back as empty text, none or null. Colours come from the first source that holds a code and are
 * then named through the device table and the message catalogue.
 */
#include "inspect/checks/view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "devtable/current.h"
#include "locales/format.h"
#include "syscfg/syscfg.h"

namespace inspect {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

std::optional<int64_t> fromReal(double d) {
  // 2^63 is exactly representable; anything at or past it (or NaN) has no
  // 64-bit value, and converting it would be undefined.
  if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
  return static_cast<int64_t>(d);
}

std::optional<bool> boolOf(const plistx::Value* v) {
  if (v == nullptr || !v->IsBool()) return std::nullopt;
  return plistx::Bool(*v);
}

}  // namespace

std::optional<int64_t> NumberOf(const plistx::Value* v) {
  if (v == nullptr) return std::nullopt;
  return std::visit(
      [](const auto& x) -> std::optional<int64_t> {
        using T = std::decay_t<decltype(x)>;
        // Checked first because bool is an integral type: without this branch a boolean true would
        // read as the number 1.
        if constexpr (std::is_same_v<T, bool>) {
          return std::nullopt;
        } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
          // Unsigned values above the signed range hold at the maximum, so 2^64-1 reads as 2^63-1.
          return x > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(x);
        } else if constexpr (std::is_integral_v<T>) {
          return static_cast<int64_t>(x);
        } else if constexpr (std::is_floating_point_v<T>) {
          return fromReal(static_cast<double>(x));
        } else {
          return std::nullopt;
        }
      },
      v->storage());
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  // On overflow the sign of b gives the direction, since only a positive b can push past the top:
  // kMax + 1 gives kMax, and kMin + (-1) gives kMin.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}

std::string Trim(std::string_view s) {
  const char* space = " \t\n\r\f\v";
  size_t first = s.find_first_not_of(space);
  // Blank or empty input returns here, before find_last_not_of would also give npos.
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(space);
  return std::string(s.substr(first, last - first + 1));
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    // Empty parts are skipped so no separator doubles: {"a", "", "b"} joined with ", " gives "a,
    // b".
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

bool EqualFold(std::string_view a, std::string_view b) {
  // The four-iterator std::equal is false for different lengths; the unsigned char cast keeps
  // bytes above 127 valid arguments for std::tolower.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string TrimmedText(const plistx::Value* v) {
  std::optional<std::string> text = plistx::String(v);
  return text ? Trim(*text) : std::string();
}

const plistx::Value* view::root(std::string_view key) const { return plistx::Get(m_raw->Root, key); }

const plistx::Dictionary* view::domain(std::string_view name) const {
  auto it = m_raw->Domains.find(std::string(name));
  return it == m_raw->Domains.end() ? nullptr : &it->second;
}

const plistx::Value* view::domainValue(std::string_view domainName, std::string_view key) const {
  const plistx::Dictionary* d = domain(domainName);
  return d == nullptr ? nullptr : plistx::Get(*d, key);
}

std::string view::str(std::string_view key) const { return TrimmedText(root(key)); }

std::optional<int64_t> view::num(std::string_view key) const { return NumberOf(root(key)); }

std::optional<bool> view::boolean(std::string_view key) const { return boolOf(root(key)); }

std::optional<int64_t> view::domainNum(std::string_view domainName, std::string_view key) const {
  return NumberOf(domainValue(domainName, key));
}

std::string view::domainStr(std::string_view domainName, std::string_view key) const {
  return plistx::String(domainValue(domainName, key)).value_or("");
}

std::optional<bool> view::domainBool(std::string_view domainName, std::string_view key) const {
  return boolOf(domainValue(domainName, key));
}

std::string view::gestaltStr(std::string_view key) const {
  if (!m_raw->Gestalt) return {};
  return TrimmedText(plistx::Get(*m_raw->Gestalt, key));
}

std::string view::platformStr(std::initializer_list<std::string_view> keys) const {
  if (!m_raw->PlatformReg) return {};
  // Keys are tried in the order given, so the caller lists them by preference; a key whose value
  // is missing, not text or blank falls through to the next.
  for (std::string_view key : keys) {
    std::string text = TrimmedText(plistx::Get(*m_raw->PlatformReg, key));
    if (!text.empty()) return text;
  }
  return {};
}

const syscfg::Bytes* view::sys(std::string_view tag) const {
  if (!m_raw->SysCfg) return nullptr;
  auto it = m_raw->SysCfg->find(std::string(tag));
  return it == m_raw->SysCfg->end() ? nullptr : &it->second;
}

std::string view::sysText(std::string_view tag) const {
  const syscfg::Bytes* bytes = sys(tag);
  if (bytes == nullptr) return {};
  return syscfg::Text(*bytes).value_or("");
}

std::string view::sysMAC(std::string_view tag) const {
  const syscfg::Bytes* bytes = sys(tag);
  // Only the first six bytes form the address; any further bytes of the entry are not read.
  if (bytes == nullptr || bytes->size() < 6) return {};
  bool allZero = true;
  for (size_t i = 0; i < 6; ++i) allZero = allZero && (*bytes)[i] == 0;
  // An all-zero address counts as unset and reads as empty.
  if (allZero) return {};
  return fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", (*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3],
                     (*bytes)[4], (*bytes)[5]);
}

std::string view::sysColor(std::string_view tag) const {
  const syscfg::Bytes* bytes = sys(tag);
  if (bytes == nullptr || bytes->size() != 16) return {};
  uint32_t code = 0;
  // Builds a little-endian number from bytes 12 to 15 by walking down from byte 15: bytes 01 02 00
  // 00 give 0x201, returned as "513".
  for (int i = 15; i >= 12; --i) code = (code << 8) | (*bytes)[i];
  return code == 0 ? std::string() : std::to_string(code);
}

std::pair<std::string, std::string> view::colors() const {
  // All three candidates are read before the first non-empty one is chosen; the order sets
  // priority, not which reads happen.
  auto firstOf = [](std::initializer_list<std::string> candidates) {
    for (const std::string& c : candidates) {
      if (!c.empty()) return c;
    }
    return std::string();
  };
  return {firstOf({str("DeviceColor"), gestaltStr("DeviceColor"), sysColor("CLCG")}),
          firstOf({str("DeviceEnclosureColor"), gestaltStr("DeviceEnclosureColor"), sysColor("CLHS")})};
}

namespace {

// The catalogue's key for a common colour word of the device table, so that
// the word reads the same in every report of one language, whether it came
// from the table or from the built-in fallbacks.
const char* commonColorKey(std::string_view english) {
  // Matching is exact and case-sensitive against the English names the device table returns.
  static constexpr std::pair<std::string_view, const char*> kWords[] = {
      {"Black", "colorBlack"},   {"White", "colorWhite"},   {"Silver", "colorSilver"},
      {"Gold", "colorGold"},     {"Rose Gold", "colorRoseGold"}, {"Space Gray", "colorSpaceGray"},
      {"Red", "colorRed"},       {"Green", "colorGreen"},   {"Purple", "colorPurple"},
      {"Yellow", "colorYellow"}, {"Blue", "colorBlue"}};
  for (const auto& [word, key] : kWords) {
    if (english == word) return key;
  }
  return nullptr;
}

}  // namespace

std::string colorName(std::string_view lang, std::string_view productType, std::string_view code, bool front) {
  // A code starting with '#' is already a displayable value and skips every lookup.
  if (code.starts_with("#")) return std::string(code);
  auto tableName = [&](std::string_view language) {
    return front ? devtable::FrontColor(productType, code, language) : devtable::BackColor(productType, code, language);
  };
  // The English name is looked up first so that a common colour word comes from the catalogue; any
  // other name uses the table's entry in lang, falling back to the English one when lang has none.
  if (std::optional<std::string> english = tableName("en")) {
    if (const char* key = commonColorKey(*english)) return locales::Format(lang, key);
    return tableName(lang).value_or(*english);
  }
  // Without a table entry only fixed fallbacks remain: front code "1" is black, and for the back
  // only the listed product types with their listed codes give space gray; everything else is
  // empty.
  if (front) return code == "1" ? locales::Format(lang, "colorBlack") : std::string();
  bool gray8 = (productType == "iPhone10,1" || productType == "iPhone10,4") && code == "8";
  bool grayX = (productType == "iPhone10,3" || productType == "iPhone10,6") && code == "1";
  return gray8 || grayX ? locales::Format(lang, "colorSpaceGray") : std::string();
}

std::string colorText(std::string_view lang, std::string_view productType, std::string_view code, bool front) {
  if (code.empty()) return {};
  if (code.starts_with("#")) return std::string(code);
  std::string name = colorName(lang, productType, code, front);
  // With a name, the colorNamed pattern receives both name and code; without one, colorCode shows
  // only the code.
  if (!name.empty()) return locales::Format(lang, "colorNamed", {{"name", name}, {"code", std::string(code)}});
  return locales::Format(lang, "colorCode", {{"code", std::string(code)}});
}

}  // namespace inspect
