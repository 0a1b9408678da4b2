// Recognising analytics logs by file name and dating them.
#pragma once

#include <chrono>
#include <string_view>

namespace services {

// Returns whether a file name is an analytics log: its lower-case form holds
// "analytics" or "log-aggregated" and does not end with ".plist".
bool isAnalyticsLog(std::string_view name);

// Returns the local time written in a name as YYYY-MM-DD-HHMMSS (the first
// such run), or fallback when there is none or it is no real date and time.
std::chrono::system_clock::time_point logDate(std::string_view name, std::chrono::system_clock::time_point fallback);

}  // namespace services
