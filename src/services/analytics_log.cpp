/*
 * Decides by name whether a file is an analytics log and reads the date stamp out of its name.
 * logDate finds the first YYYY-MM-DD-HHMMSS run with an RE2 pattern and hands its two groups to
 * localTime. localTime range-checks every field, converts with mktime in the local zone, and
 * rejects times the system clock cannot hold. Any rejection yields the caller's fallback.
 */
#include "services/analytics_log.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>
#include <string>

namespace services {

namespace {

const RE2& datePattern() {
  static const RE2 re(R"((\d{4}-\d{2}-\d{2})-(\d{6}))");
  return re;
}

// Only ever given digit runs matched by the date pattern, so there is no sign or non-digit
// handling; "0930" gives 930.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 is not a leap year, but 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads "YYYY-MM-DD" and "HHMMSS" as a local time; none when a field is out
// of range (month 13, 30 February, hour 24 …).
std::optional<std::chrono::system_clock::time_point> localTime(std::string_view day, std::string_view clock) {
  std::tm tm{};
  tm.tm_year = number(day.substr(0, 4)) - 1900;
  tm.tm_mon = number(day.substr(5, 2)) - 1;
  tm.tm_mday = number(day.substr(8, 2));
  tm.tm_hour = number(clock.substr(0, 2));
  tm.tm_min = number(clock.substr(2, 2));
  tm.tm_sec = number(clock.substr(4, 2));
  // A value of -1 lets mktime decide whether daylight saving applies at that local time.
  tm.tm_isdst = -1;
  // mktime would normalise bad fields, turning 30 February into early March, so they are rejected
  // here first.
  if (tm.tm_mon < 0 || tm.tm_mon > 11) return std::nullopt;
  if (tm.tm_mday < 1 || tm.tm_mday > daysInMonth(tm.tm_year + 1900, tm.tm_mon + 1)) return std::nullopt;
  if (tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59) return std::nullopt;
  const std::time_t seconds = std::mktime(&tm);
  if (seconds == -1) return std::nullopt;
  // A name's year may lie centuries away (0000 or 9999): the clock counts
  // nanoseconds and holds only about 292 years either side of 1970.
  constexpr auto kLimit =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count();
  if (seconds >= kLimit || seconds <= -kLimit) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace

bool isAnalyticsLog(std::string_view name) {
  std::string lower(name);
  // Lower-casing first lets "Analytics" and "LOG-AGGREGATED" match, and lets ".PLIST" be excluded
  // too.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string_view view(lower);
  const bool named = view.find("analytics") != std::string_view::npos || view.find("log-aggregated") != std::string_view::npos;
  return named && !view.ends_with(".plist");
}

std::chrono::system_clock::time_point logDate(std::string_view name, std::chrono::system_clock::time_point fallback) {
  re2::StringPiece day, clock;
  if (!RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), datePattern(), &day, &clock)) return fallback;
  return localTime(std::string_view(day.data(), day.size()), std::string_view(clock.data(), clock.size()))
      .value_or(fallback);
}

}  // namespace services
