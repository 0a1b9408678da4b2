// The command line's use of the inspection history: every live inspection
// recorded (unless -no-history), the inspections of one device listed, and
// a recorded inspection's capture loaded to make its report again.
#pragma once

#include <string>

#include "base/result.h"
#include "inspect/capture/capture.h"
#include "inspect/checks/report.h"

namespace cli {

// Where the history is kept: the -history-db flag, else the
// TARNWICK_HISTORY_DB environment variable, else empty for the default
// file (see history::Store::Open).
std::string HistoryLocation(const std::string& flag);

// A store's error text on one line and without any secret of the location
// it was opened at. The store leaves them out itself; this also holds for
// a URL that ends up in an error some other way. The server's messages run
// over several indented lines, which would show as escapes.
std::string HistoryErrorText(const std::string& location, const base::Error& err);

// Records one inspection at location. The report has been printed by then
// and stays the result: when the store cannot be opened or written, a
// warning on standard error says that the inspection was not recorded and
// why. A store on a server is named once it has the inspection, since the
// inspection left this computer.
void RecordInspection(const std::string& lang, const std::string& location, const inspect::Report& report,
                      const inspect::RawData& raw);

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
