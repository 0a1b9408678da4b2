// The command line's "since the last inspection": a report of the phone
// compared with the phone's newest earlier inspection in the history.
#pragma once

#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"
#include "inspection.h"

namespace cli {

// Adds to report the comparison with the device's previous inspection
// (history::AddSinceLast), when there is one: for a live inspection the
// newest recorded before it, for a recorded inspection made again
// (-inspection N) the one recorded before N. A report of a saved capture
// (-load) is not compared, nor one made with -no-history, which leaves
// the history alone. When the history cannot be read the report goes out
// without the comparison, and one warning on standard error says why.
void AddSinceLastInspection(const InspectOptions& o, inspect::Report& report, const inspect::RawData& raw);

}  // namespace cli
