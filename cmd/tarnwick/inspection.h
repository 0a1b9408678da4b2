// The -report and -json modes: one inspection of a device (or of a saved
// capture), printed as text or JSON on standard output, with progress lines
// on standard error; also written as a PDF with -pdf.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "history_use.h"
#include "inspect/collect/collect.h"
#include "inspect/collect/open_device.h"
#include "inspect/text/time.h"

namespace cli {

struct InspectOptions {
  std::string lang;
  std::string udid;      // the wanted device; empty for the first one
  bool json = false;
  std::string savePath;  // -save: also write the capture here
  std::string loadPath;  // -load: analyse this capture instead of a device
  std::string pdfPath;   // -pdf: also write the report as a PDF here
  bool hideIDs = false;  // -hide-serials: identifiers masked in the PDF
  std::string inspection;       // -inspection: make the report of this recorded inspection again
  bool record = true;           // record a live inspection in the history (not -no-history)
  std::string historyLocation;  // see HistoryLocation
};

// Runs one inspection and prints its report, then records it in the
// history. A report made again from a capture or from the history is not a
// new inspection and is not recorded. Errors come in the user's
// language, ready for the failure routine.
base::Status cli(const InspectOptions& options);

// Reads the device with this UDID (the first one when empty), opened and
// paired with hooks, telling progress each step; the capture has the time
// of reportTime().
base::Result<inspect::Capture> CollectLive(const std::string& lang, const std::string& udid,
                                           const inspect::PairingHooks& hooks, const inspect::Progress& progress);

// What a mode does with one inspection: keeps its capture, before the
// report is made (it may set the capture's digest), and writes the report.
// Each returns what failed, success when nothing did.
struct InspectionOutputs {
  std::function<base::Status(inspect::Capture&)> keepCapture;
  std::function<std::vector<base::Status>(const inspect::Report&, const inspect::Capture&)> writeReport;
};

// One inspection from its capture on, the same for every mode that makes
// reports: the capture kept, the report made in options.lang and written,
// and a live inspection (obtained.Name empty) recorded in the history
// unless options.record is off. Returns every failure, in order, as one
// error.
base::Status ReportInspection(const InspectOptions& options, RecordedCapture& obtained,
                              const InspectionOutputs& outputs);

// The time a live report is made at: now, or the Unix time (seconds) in
// TARNWICK_TEST_NOW, which only the tests set, so that their reports stay
// the same from run to run.
inspect::Time reportTime();

}  // namespace cli
