// Points in time as the reports write them.
#pragma once

#include <optional>
#include <string>

#include "inspect/text/time.h"

namespace inspect {

// A property-list date (seconds since 2001-01-01 00:00:00 UTC) as a point in
// time; none when it is not finite or lies outside what Time can hold.
std::optional<Time> TimeFromPlist(double seconds);

// RFC 3339 in UTC with the fraction of a second where there is one, as in
// "2024-09-10T12:00:00Z" or "2024-09-10T12:00:00.25Z". The zero time is
// written as "0001-01-01T00:00:00Z", the year-one date that stands for "never
// set".
std::string RFC3339(Time t);

// The same in the local time zone of this process, with its offset
// ("2025-03-01T14:05:09.5+01:00"; "Z" when the offset is zero).
std::string RFC3339Local(Time t);

// "2025-03-01": the date of t in UTC.
std::string DayText(Time t);

// "2025-03-01 14:05:09" in the local time zone (whole seconds).
std::string LocalDateTime(Time t);

}  // namespace inspect
