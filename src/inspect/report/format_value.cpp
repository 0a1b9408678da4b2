/*
 * Renders plist values as one-line display text. FormatValue dispatches on the value's variant and
 * recurses through arrays and dictionaries, which are capped in length. Real numbers are built
 * from the shortest round-trip digits of std::to_chars, with fixed or exponent notation chosen by
 * the decimal exponent. Data shows as text or hex, and dates as date text with a numeric fallback.
 * yesNo maps a known boolean to a localised yes or no.
 */
#include "inspect/report/format_value.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <type_traits>

#include "locales/format.h"
#include "plistx/date_text.h"

namespace inspect {
namespace {

constexpr size_t kHexShown = 24;
constexpr size_t kMaxListChars = 4000;
// A character takes at most 4 bytes, so a text of this many bytes holds more
// than kMaxListChars characters: a list can stop growing there, since the
// cut removes the rest anyway (an IORegistry array can run to megabytes).
constexpr size_t kEnoughBytes = 4 * (kMaxListChars + 1);

// The shortest scientific text of d ("1.5e+06"), split into its digits
// without the point and its decimal exponent.
template <typename F>
void shortestDigits(F d, std::string& digits, int& exponent) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // from_chars reads a leading '-' but not a '+', so only '+' is skipped. For example, "1.5e+06"
  // gives the digits "15" and the exponent 6.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

template <typename F>
std::string formatReal(F d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  std::string sign = std::signbit(d) ? "-" : "";
  std::string digits;
  int exp = 0;
  shortestDigits(std::fabs(d), digits, exp);
  // Exponents below −4 or from 6 up use exponent notation with at least two exponent digits: 1.5e6
  // prints "1.5e+06" and 0.00001 prints "1e-05".
  if (exp < -4 || exp >= 6) {
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    return fmt::format("{}{}e{}{:02d}", sign, mantissa, exp < 0 ? '-' : '+', std::abs(exp));
  }
  // Exponents from −1 to −4 pad with zeros after the point. For example, 0.0125 has the digits
  // "125" and exponent −2, so one zero is added and it prints "0.0125".
  if (exp < 0) return sign + "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  auto whole = static_cast<size_t>(exp) + 1;
  // Exponent e gives e+1 whole digits. 1500 (digits "15", exponent 3) pads to "1500"; 12.5 (digits
  // "125", exponent 1) splits into "12.5".
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string formatData(const plistx::Value& v, const plistx::Data& bytes) {
  std::optional<std::string> text = plistx::String(v);
  // Data that reads as non-empty text is shown as text. Otherwise data up to 24 bytes is shown as
  // hex, and longer data as its first 24 bytes in hex followed by its length.
  if (text && !text->empty()) return *text;
  if (bytes.size() <= kHexShown) return Hex(bytes);
  plistx::Data head(bytes.begin(), bytes.begin() + kHexShown);
  return fmt::format("{}… ({} B)", Hex(head), bytes.size());
}

std::string formatDate(const plistx::Date& d) {
  std::string out;
  // A date that AppendDate cannot render is shown as its raw seconds.
  if (plistx::AppendDate(out, d.seconds)) return out;
  return FormatReal(d.seconds);
}

// Cuts s after its first kMaxListChars characters (a byte that is not UTF-8
// counts as one) and marks the cut with "…".
std::string capped(std::string s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes are not counted, so each multi-byte character counts once.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The cut always falls on a byte that is not a continuation byte, so no character is split.
    if (chars == kMaxListChars) {
      s.resize(i);
      return s + "…";
    }
    ++chars;
  }
  return s;
}

std::string formatArray(const plistx::Array& items) {
  std::string out = "[";
  // Appending stops once the text has reached kEnoughBytes. Each item is still formatted whole, so
  // one large nested value can carry the text past that size before the check.
  for (size_t i = 0; i < items.size() && out.size() < kEnoughBytes; ++i) {
    if (i > 0) out += ", ";
    out += FormatValue(items[i]);
  }
  return capped(out + "]");
}

std::string formatDict(const plistx::Dictionary& dict) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : dict) {
    if (out.size() >= kEnoughBytes) break;
    if (!first) out += ", ";
    first = false;
    out.append(key.view()).append(": ").append(FormatValue(value));
  }
  return capped(out + "}");
}

}  // namespace

std::string FormatReal(double d) { return formatReal(d); }
std::string FormatReal(float f) { return formatReal(f); }

std::string Hex(const plistx::Data& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

std::string FormatValue(const plistx::Value* v) { return v ? FormatValue(*v) : std::string(); }

std::string FormatValue(const plistx::Value& v) {
  return std::visit(
      [&](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
          // Signed and unsigned integers are widened separately, so large unsigned values print
          // without turning negative.
          return fmt::format("{}", static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(x));
        } else if constexpr (std::is_floating_point_v<T>) {
          return formatReal(x);
        } else if constexpr (std::is_same_v<T, plistx::Data>) {
          return formatData(v, x);
        } else if constexpr (std::is_same_v<T, plistx::Date>) {
          return formatDate(x);
        } else if constexpr (std::is_same_v<T, plistx::Array>) {
          return formatArray(x);
        } else {
          return formatDict(x);
        }
      },
      v.storage());
}

std::string yesNo(std::string_view lang, bool value, bool known) {
  if (!known) return {};
  return locales::Format(lang, value ? "valueYes" : "valueNo");
}

std::string yesNo(std::string_view lang, std::optional<bool> value) {
  // A missing value gives an empty string, not "no".
  return yesNo(lang, value.value_or(false), value.has_value());
}

}  // namespace inspect
