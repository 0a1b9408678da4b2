/*
 * Converts the device table's English texts into the report language. Small parsers read a release
 * date, a screen size, or a chip with its core word from their American English form. Each
 * function then passes the parsed numbers or words to locales::Format under one message key. When
 * the English form does not parse, the table's own text for the language, from Text::In, is
 * returned unchanged.
 */
#include "inspect/report/table_texts.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "locales/format.h"

namespace inspect {
namespace {

// A whole number that is all of text.
std::optional<int> wholeNumber(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The number must use up the whole text, so "" and "12a" both fail; a leading '-' is accepted
  // here and rejected later by the range checks.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

struct date {
  int month, day, year;
};

// "M/D/YYYY", as the table writes its English dates.
std::optional<date> americanDate(std::string_view text) {
  const size_t first = text.find('/');
  // The second slash is searched for only after a first one is found; with fewer than two slashes
  // the date does not parse.
  const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto month = wholeNumber(text.substr(0, first));
  auto day = wholeNumber(text.substr(first + 1, second - first - 1));
  auto year = wholeNumber(text.substr(second + 1));
  // Each field is checked on its own: month 1 to 12, day 1 to 31 and year at least 1000.
  // "9/12/2017" passes as month 9, day 12, year 2017.
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *year < 1000) {
    return std::nullopt;
  }
  return date{*month, *day, *year};
}

// "6.1 inches": the size, when the text is a decimal number and that word.
std::optional<double> inches(std::string_view text) {
  constexpr std::string_view kUnit = " inches";
  if (!text.ends_with(kUnit)) return std::nullopt;
  const std::string number(text.substr(0, text.size() - kUnit.size()));
  // Only digits and dots pass this test, so signs, exponents and words like "inf" never reach
  // strtod.
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double size = std::strtod(number.c_str(), &end);
  // strtod must use up the whole number, so "6.1.2" fails because it stops at the second dot. A
  // size of zero is rejected.
  if (end != number.c_str() + number.size() || !(size > 0)) return std::nullopt;
  return size;
}

// The catalogue key of the table's word for a chip's core count.
const char* coresKey(std::string_view word) {
  static constexpr std::pair<std::string_view, const char*> kWords[] = {
      {"Single", "coresSingle"}, {"Dual", "coresDual"},   {"Tri", "coresTri"}, {"Quad", "coresQuad"},
      {"Penta", "coresPenta"},   {"Hexa", "coresHexa"}, {"Octa", "coresOcta"}};
  for (const auto& [known, key] : kWords) {
    if (word == known) return key;
  }
  return nullptr;
}

}  // namespace

std::string ReleaseDateText(const devtable::Text& date, std::string_view lang) {
  const std::optional<struct date> d = americanDate(date.En);
  if (!d) return date.In(lang);
  return locales::Format(lang, "releaseDate",
                         {{"day", int64_t{d->day}}, {"month", int64_t{d->month}}, {"year", int64_t{d->year}}});
}

std::string ScreenSizeText(const devtable::Text& size, std::string_view lang) {
  const std::optional<double> in = inches(size.En);
  if (!in) return size.In(lang);
  return locales::Format(lang, "screenInches", {{"size", *in}});
}

std::string ChipText(const devtable::Text& chip, std::string_view lang) {
  const size_t space = chip.En.rfind(' ');
  const char* key = space == std::string::npos ? nullptr : coresKey(std::string_view(chip.En).substr(space + 1));
  // The split is at the last space: "A16 Hexa" gives chip "A16" and key "coresHexa". A leading
  // space leaves no chip name, and the table text is used instead.
  if (key == nullptr || space == 0) return chip.In(lang);
  return locales::Format(lang, "chipCores",
                         {{"chip", chip.En.substr(0, space)}, {"cores", locales::Format(lang, key)}});
}

}  // namespace inspect
