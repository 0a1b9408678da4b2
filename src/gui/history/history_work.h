// The window's work on the history, done off the interface thread: each
// call opens the store, does its part and closes it again, so that a
// server that was down comes back without a restart and no connection is
// shared between threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "history/inspection.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"

namespace gui {

// What recording one inspection came to.
struct RecordOutcome {
  // The record made of the inspection (with the ID the store gave it once
  // recorded); none when it could not be made.
  std::optional<history::Inspection> now;
  // The device's newest earlier inspection, looked up before this one was
  // recorded; none when it has none or the store could not say.
  std::optional<history::Inspection> before;
  // Why the inspection was not recorded, as one line without secrets.
  std::optional<std::string> failure;
};

// Looks up the device's previous inspection, then records this one, at
// location (see history::Store::Open).
RecordOutcome LookUpAndRecord(const std::string& location, const inspect::Report& report,
                              const inspect::RawData& raw);

// The recorded inspections of the device with this key (an ECID or a
// serial number), newest first. The error is one line without secrets.
base::Result<std::vector<history::Listing>> ListInspections(const std::string& location, const std::string& key);

// The key a device's inspections are found by: its ECID, else its serial
// number, as read; empty when neither was read.
std::string HistoryKey(const inspect::RawData& raw);

}  // namespace gui
