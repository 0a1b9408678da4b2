// The figures the overview screen and its dialogs show, as texts in one
// language: sizes, levels, power, voltages and dates, and the colour a key
// fact's value is drawn in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inspect/checks/battery.h"
#include "inspect/text/time.h"

namespace gui {

// "1.00 GB" from 10^9 bytes on, else "999.99 MB".
std::string BytesText(std::string_view lang, int64_t bytes);

// The power a charging battery takes in watts (voltage × current, never
// below 0); none while it is not charging or the power is 0.
std::optional<double> ChargingWatts(const inspect::Battery& b);

// "Charging", "Plugged in" or "Not charging", with the power while charging.
std::string ChargingText(std::string_view lang, const inspect::Battery& b);

// "4.12 V" from millivolts; empty for 0 or less.
std::string VoltsText(std::string_view lang, int64_t millivolts);

// The battery's health figure rounded to a whole percent, halves away from
// zero; none when the battery reports no health.
std::optional<int64_t> RoundedHealth(const inspect::Battery& b);

// "2024-03-08" of t in UTC; empty for the zero time.
std::string DayText(inspect::Time t);

// "2024-03-08 21:26" of t in the local time zone; empty for the zero time.
std::string LocalMinuteText(inspect::Time t);

// The colour name a key fact's value is drawn in: "warning" for Activation
// Lock on, "success" for other values that read "On", "accent" for
// "Activated", "muted" for "Off"; empty for the plain text colour.
std::string ValueColor(std::string_view lang, std::string_view label, std::string_view value);

}  // namespace gui
