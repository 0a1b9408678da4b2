// The pieces of the battery assessment that its files share.
#pragma once

#include <string_view>

#include "inspect/checks/battery.h"

namespace inspect {

class analysis;

// Whether a health percentage is plausible: 1 to 150 %. Readings outside
// the window come from a wrong scale or a broken gauge.
bool healthInWindow(double percent);

// 100 × MaxCapacity ÷ DesignCapacity in floating point, when both were read,
// the design capacity is above 0 and the result is plausible; else 0.
double computedHealth(const Battery& b);

// Adds the newest analytics log's values, or the reason it could not be
// read, to b.
void mergeAnalytics(Battery& b, const RawData& raw, std::string_view lang);

// Appends the health, consistency, cycle and origin checks of the report's
// battery.
void batteryChecks(analysis& a);

// Appends the origin check: signs that the battery was replaced.
void batterySource(analysis& a, const Battery& b);

}  // namespace inspect
