// The command line's use of the inspection history beside one inspection's
// own (inspection_history.h): the inspections of one device listed, and a
// recorded inspection's capture loaded to make its report again.
#pragma once

#include <string>

#include "base/result.h"
#include "inspect/capture/capture.h"
#include "inspect/checks/report.h"

namespace cli {

// Where the history is kept: the -history-db flag, else the
// TARNWICK_HISTORY_DB environment variable, else empty for the default
// file (history::ChosenLocation, which the window uses too).
std::string HistoryLocation(const std::string& flag);

// Prints one line per recorded inspection of the device with this serial
// number, IMEI, UDID or ECID, newest first; a note on standard error when
// there is none.
base::Status ListInspections(const std::string& lang, const std::string& location, const std::string& key);

// The recorded inspection with this number, to make its report again: its
// capture and time, and the name its report is labelled with as a saved
// capture, "<store>#<number>" ("/home/anna/.local/share/tarnwick/
// history.sqlite#12"; a server's without credentials).
struct RecordedCapture {
  inspect::Capture Capture;
  std::string Name;
};
base::Result<RecordedCapture> LoadInspection(const std::string& lang, const std::string& location,
                                             const std::string& number);

}  // namespace cli
