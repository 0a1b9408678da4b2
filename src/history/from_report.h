// The parts of a history record that an inspection's raw data and report
// already carry, so that every front end fills them alike.
#pragma once

#include <string>

#include "history/inspection.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"

namespace history {

// The device's keys as lockdown reports them (the ECID in the report's
// hexadecimal form); empty where a value was not read.
DeviceKeys DeviceKeysOf(const inspect::RawData& raw);

// How many of the report's checks ended with each status.
StatusCounts CountsOf(const inspect::Report& report);

// The battery's health (when known, above 0), cycle count (when read) and
// serial; empty when the report has no battery.
BatteryRecord BatteryOf(const inspect::Report& report);

// This computer's host name, the station its inspections are recorded
// under; empty when the system does not say.
std::string LocalStation();

}  // namespace history
