/*
 * Turns catalogue text into ICU MessageFormat patterns and runs them. Callers prepare a pattern
 * once, compile it for a locale and then format it with named arguments, getting UTF-8 back.
 */
#include "locales/pattern.h"

#include <vector>

#include <unicode/messagepattern.h>
#include <unicode/uchar.h>

namespace locales {

namespace {

// The leading space separates the rounding mode from the skeleton's last stem.
constexpr char16_t kHalfUp[] = u" rounding-mode-half-up";

bool isFixedFractionSkeleton(const icu::UnicodeString& style) {
  icu::UnicodeString trimmed(style);
  trimmed.trim();
  // Only these two skeletons, after surrounding whitespace is trimmed, get the rounding mode; any
  // other style stays as written.
  return trimmed == u"::.0" || trimmed == u"::.00";
}

}  // namespace

std::optional<icu::UnicodeString> PreparePattern(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UErrorCode status = U_ZERO_ERROR;
  // Parsing only validates the text and locates the argument styles; the returned pattern is the
  // edited text.
  icu::MessagePattern parsed(text, nullptr, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Where to add the rounding mode: the ends of the fixed-fraction styles,
  // applied from the back so earlier positions stay valid.
  std::vector<int32_t> inserts;
  for (int32_t i = 0; i < parsed.countParts(); ++i) {
    const icu::MessagePattern::Part& part = parsed.getPart(i);
    if (part.getType() != UMSGPAT_PART_TYPE_ARG_STYLE) continue;
    icu::UnicodeString style = text.tempSubString(part.getIndex(), part.getLength());
    if (!isFixedFractionSkeleton(style)) continue;
    // Trailing whitespace inside the style is stepped over, so in "{n, number, ::.0 }" the mode
    // lands right after ".0".
    int32_t end = part.getLimit();
    while (end > part.getIndex() && u_isWhitespace(text.charAt(end - 1))) --end;
    inserts.push_back(end);
  }
  for (auto it = inserts.rbegin(); it != inserts.rend(); ++it) text.insert(*it, kHalfUp);
  return text;
}

std::unique_ptr<icu::MessageFormat> CompilePattern(const icu::UnicodeString& pattern, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::MessageFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  return format;
}

namespace {

icu::Formattable toFormattable(const Arg& arg) {
  if (const auto* s = std::get_if<std::string>(&arg)) {
    return icu::Formattable(icu::UnicodeString::fromUTF8(*s));
  }
  if (const auto* i = std::get_if<int64_t>(&arg)) return icu::Formattable(*i);
  // An argument holding neither a string nor an int64_t is read as a double.
  return icu::Formattable(std::get<double>(arg));
}

}  // namespace

std::optional<std::string> FormatCompiled(const icu::MessageFormat& format, const Args& args) {
  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  names.reserve(args.size());
  values.reserve(args.size());
  for (const auto& [name, value] : args) {
    names.push_back(icu::UnicodeString::fromUTF8(name));
    values.push_back(toFormattable(value));
  }
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  // This overload matches arguments by name, so the order of args does not matter.
  format.format(names.data(), values.data(), static_cast<int32_t>(names.size()), out, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string utf8;
  return out.toUTF8String(utf8);
}

}  // namespace locales
