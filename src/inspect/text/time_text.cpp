#include "inspect/text/time_text.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace inspect {
namespace {

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 UTC.
constexpr double kPlistEpoch = 978307200;

struct Parts {
  std::tm tm{};
  long nanos = 0;
};

// The calendar fields of t in UTC or local time, with the nanoseconds the
// whole second leaves over (always 0 to 999,999,999, also before 1970).
Parts split(Time t, bool local) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  auto secs = ns / 1'000'000'000;
  auto rest = ns % 1'000'000'000;
  if (rest < 0) rest += 1'000'000'000, secs -= 1;
  std::time_t tt = static_cast<std::time_t>(secs);
  Parts p;
  p.nanos = static_cast<long>(rest);
  if (local) {
    localtime_r(&tt, &p.tm);
  } else {
    gmtime_r(&tt, &p.tm);
  }
  return p;
}

// ".5", ".123456789": the fraction without trailing zeros; empty for none.
std::string fraction(long nanos) {
  if (nanos == 0) return {};
  std::string digits = fmt::format("{:09d}", nanos);
  digits.erase(digits.find_last_not_of('0') + 1);
  return "." + digits;
}

std::string dateTime(const std::tm& tm, char separator) {
  return fmt::format("{:04d}-{:02d}-{:02d}{}{:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     separator, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string offset(long seconds) {
  if (seconds == 0) return "Z";
  char sign = seconds < 0 ? '-' : '+';
  long minutes = std::labs(seconds) / 60;
  return fmt::format("{}{:02d}:{:02d}", sign, minutes / 60, minutes % 60);
}

constexpr const char* kYearOne = "0001-01-01T00:00:00Z";

}  // namespace

std::optional<Time> TimeFromPlist(double seconds) {
  double unix = seconds + kPlistEpoch;
  // system_clock counts nanoseconds in 64 bits: about ±292 years around 1970.
  if (!std::isfinite(unix) || std::fabs(unix) > 9.2e9) return std::nullopt;
  auto since = std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(unix));
  return Time(since);
}

std::string RFC3339(Time t) {
  if (IsZero(t)) return kYearOne;
  Parts p = split(t, false);
  return dateTime(p.tm, 'T') + fraction(p.nanos) + "Z";
}

std::string RFC3339Local(Time t) {
  if (IsZero(t)) return kYearOne;
  Parts p = split(t, true);
  return dateTime(p.tm, 'T') + fraction(p.nanos) + offset(p.tm.tm_gmtoff);
}

std::string LocalDateTime(Time t) {
  if (IsZero(t)) return "0001-01-01 00:00:00";
  return dateTime(split(t, true).tm, ' ');
}

std::string DayText(Time t) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(t)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

}  // namespace inspect
