// The battery details a report shows below its checks.
#pragma once

#include <string_view>
#include <vector>

#include "inspect/checks/battery.h"
#include "inspect/checks/report.h"

namespace inspect {

// Design and full charge capacity, charge level, resistance metric and
// voltage where read, then the battery's serial number and, with it, its
// maker; labels and values in lang. Empty without a battery.
std::vector<Field> BatteryFields(const Battery& b, std::string_view lang);

}  // namespace inspect
