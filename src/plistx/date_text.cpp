#include "plistx/date_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plistx {

namespace {

// 2001-01-01 counted in days from 1970-01-01.
constexpr int64_t kEpochDays = 11323;
constexpr int64_t kDaySeconds = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// 10000-01-01 in seconds since 2001-01-01: the first moment the writer
// cannot write.
constexpr int64_t kYear10000Seconds = (daysFromCivil(10000, 1, 1) - kEpochDays) * kDaySeconds;

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

void appendDigits(std::string& out, int64_t value, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buf, static_cast<size_t>(width));
}

bool parseField(std::string_view text, size_t pos, size_t width, unsigned& value) {
  auto first = text.data() + pos;
  auto [end, ec] = std::from_chars(first, first + width, value);
  return ec == std::errc() && end == first + width;
}

bool isLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool AppendDate(std::string& out, double seconds) {
  // Years 1 to 9999 lie within +-320 billion seconds of 2001.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 4e11) return false;
  auto whole = static_cast<int64_t>(std::floor(seconds));
  int64_t days = whole / kDaySeconds;
  int64_t rest = whole % kDaySeconds;
  if (rest < 0) rest += kDaySeconds, --days;
  int64_t year;
  unsigned month, day;
  civilFromDays(days + kEpochDays, year, month, day);
  if (year < 1 || year > 9999) return false;
  appendDigits(out, year, 4);
  out += '-';
  appendDigits(out, month, 2);
  out += '-';
  appendDigits(out, day, 2);
  out += 'T';
  appendDigits(out, rest / 3600, 2);
  out += ':';
  appendDigits(out, rest / 60 % 60, 2);
  out += ':';
  appendDigits(out, rest % 60, 2);
  out += 'Z';
  return true;
}

bool ParseDate(std::string_view text, double& seconds) {
  if (text.size() < 20 || text.back() != 'Z') return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  unsigned year, month, day, hour, minute, second;
  if (!parseField(text, 0, 4, year) || !parseField(text, 5, 2, month) || !parseField(text, 8, 2, day) ||
      !parseField(text, 11, 2, hour) || !parseField(text, 14, 2, minute) || !parseField(text, 17, 2, second)) {
    return false;
  }
  // Every date that reads must write back. Year 0 exists in ISO 8601 but not
  // in the writer's range, and a leap second (:60) has no place in a count
  // of seconds, so both are refused.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return false;
  }
  double fraction = 0;
  std::string_view rest = text.substr(19, text.size() - 20);
  if (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2) return false;
    for (char c : rest.substr(1)) {
      if (c < '0' || c > '9') return false;
    }
    std::from_chars(rest.data(), rest.data() + rest.size(), fraction);
  }
  int64_t days = daysFromCivil(year, month, day) - kEpochDays;
  seconds = static_cast<double>(days * kDaySeconds + hour * 3600 + minute * 60 + second) + fraction;
  // A fraction of nines can round up to a whole second, which on the last
  // second of 9999 is a year the writer refuses.
  return std::floor(seconds) < static_cast<double>(kYear10000Seconds);
}

}  // namespace plistx
