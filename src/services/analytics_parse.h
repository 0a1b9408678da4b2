// Extraction of battery values from the text of an analytics log. Entries
// look like `"last_value_CycleCount": 312` or `last_value_Temperature = -5`;
// only names that the battery filter accepts are kept.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace services {

using BatteryValues = std::map<std::string, int64_t>;

// The value entry pattern: group 1 the name, group 2 the number.
inline constexpr const char* kValueEntryPattern = R"re("?last_value_([A-Za-z0-9_]+)"?\s*[:=]\s*"?(-?\d+))re";
// The battery name filter, applied to group 1 of each entry.
inline constexpr const char* kBatteryNamePattern =
    R"((?i)capacity|cycle|battery|charge|fcc|qmax|health|auth|genuine|temperature|soc\b|ra\d)";

// Returns the battery values of a log: every value entry whose name passes
// the filter and whose number fits a signed 64-bit integer, the last entry of
// a name winning. Never fails; bytes that are no text simply hold no entries.
// Logs run to tens of MiB, so it looks for "last_value_" with memmem and runs
// the entry pattern anchored only where one begins.
BatteryValues ParseAnalyticsBattery(std::span<const uint8_t> bytes);

// Returns what ParseAnalyticsBattery returns, by running the entry pattern
// over the whole text. It is the reference the fast form is tested and
// measured against.
BatteryValues parseAnalyticsBatteryPlain(std::span<const uint8_t> bytes);

}  // namespace services
