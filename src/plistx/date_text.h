// The XML form of dates: "2024-01-02T03:04:05Z", in UTC, whole seconds.
#pragma once

#include <string>
#include <string_view>

namespace plistx {

// Appends the text of a date given as seconds since 2001-01-01 UTC; the
// fraction of a second is dropped (rounded down). Fails for dates outside
// the years 1 to 9999 and for values that are not finite.
bool AppendDate(std::string& out, double seconds);

// Parses "YYYY-MM-DDTHH:MM:SSZ" (an optional fraction of a second may stand
// before the Z) into seconds since 2001-01-01 UTC.
bool ParseDate(std::string_view text, double& seconds);

}  // namespace plistx
