// Dates hidden in serial numbers: the manufacturing week of a device's
// 12-character serial, and the ISO week date that component serials carry.
#include <chrono>
#include <cctype>

#include "inspect/checks/identity.h"
#include "inspect/text/runes.h"
#include "inspect/checks/view.h"
#include "locales/format.h"

namespace inspect {
namespace {

namespace chrono = std::chrono;

// The 4th character of a 12-character serial: two letters per year of a
// decade, the second half of the year on the odd ones.
constexpr std::string_view kYearAlphabet = "CDFGHJKLMNPQRSTVWXYZ";
// The 5th character: the week within that half-year.
constexpr std::string_view kWeekAlphabet = "123456789CDFGHJKLMNPQRTVWXY";
constexpr int kFirstDecade = 2010;

int yearOf(Time t) { return static_cast<int>(chrono::year_month_day(chrono::floor<chrono::days>(t)).year()); }

// The ISO week-numbering year of t: the year of the Thursday of its week.
// A device made in ISO week 53 of 2015 has its Sunday in January 2016, but
// its parts belong next to 2015.
int isoYearOf(Time t) {
  chrono::sys_days day = chrono::floor<chrono::days>(t);
  unsigned weekday = chrono::weekday(day).iso_encoding();
  return yearOf(day - chrono::days(weekday - 1) + chrono::days(3));
}

int mod10(int n) { return ((n % 10) + 10) % 10; }

// The single ASCII character of a rune, or 0.
char asciiOf(std::string_view rune) { return rune.size() == 1 ? rune[0] : '\0'; }

std::optional<int> digitOf(std::string_view rune) {
  char c = asciiOf(rune);
  if (c < '0' || c > '9') return std::nullopt;
  return c - '0';
}

// The year a component serial's last year digit stands for. Next to a
// dated device, a part is not expected to be older than the year before the
// device, so the earliest such year wins (an original 2015 battery stays in
// 2015 in 2025). Without a device date only "not after now" bounds it, and
// the latest year is taken.
std::optional<int> partYear(int digit, int current, std::optional<Time> deviceMade) {
  if (!deviceMade) return current - mod10(current - digit);
  int from = isoYearOf(*deviceMade) - 1;
  int year = from + mod10(digit - from);
  if (year > current) return std::nullopt;
  return year;
}

}  // namespace

std::string SerialDate::Text(std::string_view lang) const {
  return locales::Format(lang, Ambiguous ? "serialWeekAmbiguous" : "serialWeek",
                         {{"week", int64_t{Week}}, {"year", int64_t{Year}}});
}

Time isoDate(int year, int week, int weekday) {
  chrono::sys_days jan4 = chrono::year(year) / chrono::January / 4;
  chrono::sys_days week1 = jan4 - chrono::days(chrono::weekday(jan4).iso_encoding() - 1);
  return week1 + chrono::days((week - 1) * 7 + (weekday - 1));
}

std::optional<SerialDate> DecodeSerial(std::string_view serial, int hintYear, Time now) {
  std::string text = Trim(serial);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string_view> runes = Runes(text);
  if (runes.size() != 12) return std::nullopt;
  char yearChar = asciiOf(runes[3]);
  char weekChar = asciiOf(runes[4]);
  size_t y = yearChar == '\0' ? std::string_view::npos : kYearAlphabet.find(yearChar);
  size_t w = weekChar == '\0' ? std::string_view::npos : kWeekAlphabet.find(weekChar);
  if (y == std::string_view::npos || w == std::string_view::npos) return std::nullopt;
  int week = static_cast<int>(w) + 1 + (y % 2 == 1 ? 26 : 0);
  if (week > 53) return std::nullopt;

  int current = yearOf(now);
  int candidates = 0;
  int first = 0;
  for (int decade = kFirstDecade; decade <= current; decade += 10) {
    int year = decade + static_cast<int>(y / 2);
    if (year > current || (hintYear > 0 && year < hintYear - 1)) continue;
    if (candidates++ == 0) first = year;
  }
  if (candidates == 0) return std::nullopt;
  return SerialDate{.Year = first, .Week = week, .Ambiguous = hintYear <= 0 && candidates >= 2};
}

bool LuhnValid(std::string_view digits) {
  if (digits.size() <= 1) return false;
  int sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int d = *it - '0';
    if (doubled) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

std::optional<Time> PartDate(std::string_view serial, Time now, std::optional<Time> deviceMade) {
  std::vector<std::string_view> runes = Runes(serial);
  if (runes.size() < 12) return std::nullopt;
  char first = asciiOf(runes[0]);
  if (first < 'A' || first > 'Z') return std::nullopt;
  std::optional<int> digit = digitOf(runes[3]);
  std::optional<int> weekTens = digitOf(runes[4]);
  std::optional<int> weekOnes = digitOf(runes[5]);
  std::optional<int> weekday = digitOf(runes[6]);
  if (!digit || !weekTens || !weekOnes || !weekday) return std::nullopt;
  int week = *weekTens * 10 + *weekOnes;
  if (week < 1 || week > 53 || *weekday < 1 || *weekday > 7) return std::nullopt;

  std::optional<int> year = partYear(*digit, yearOf(now), deviceMade);
  if (!year) return std::nullopt;
  Time date = isoDate(*year, week, *weekday);
  if (date > now) return std::nullopt;
  return date;
}

}  // namespace inspect
