// A history record made from an inspection's report and raw data, so that
// every front end records alike.
#pragma once

#include <string>

#include "base/result.h"
#include "history/inspection.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"

namespace history {

// The record of one inspection: its time, the device's keys, the verdict
// code, the counts per status, every check by its category and title keys
// (with its status and its value as the report's language words it), the
// battery and the capture (inspect::EncodeCapture of raw at the report's
// time), and each part's serial under its stable part key
// (inspect::currentPartSerials). Station and ProgramVersion are the
// caller's to set (LocalStation, the program's version). Fails only when
// the capture cannot be encoded.
base::Result<Inspection> FromReport(const inspect::Report& report, const inspect::RawData& raw);

// Sets the verdict code, the counts and the checks of record from report:
// what the comparison with the previous inspection (AddSinceLast) adds to
// a report, so that the record made before it keeps the report as shown
// without encoding the capture again.
void TakeVerdict(Inspection& record, const inspect::Report& report);

// The device's keys as lockdown reports them (the ECID in the report's
// hexadecimal form); empty where a value was not read. Enough to ask the
// store for a device's earlier inspections before this one is recorded.
DeviceKeys DeviceKeysOf(const inspect::RawData& raw);

// This computer's host name, the station its inspections are recorded
// under; empty when the system does not say.
std::string LocalStation();

}  // namespace history
