// The -report and -json modes: one inspection of a device (or of a saved
// capture), printed as text or JSON on standard output, with progress lines
// on standard error; also written as a PDF with -pdf.
#pragma once

#include <string>

#include "base/result.h"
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

// The time a live report is made at: now, or the Unix time (seconds) in
// TARNWICK_TEST_NOW, which only the tests set, so that their reports stay
// the same from run to run.
inspect::Time reportTime();

}  // namespace cli
