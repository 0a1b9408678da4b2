// Feeds arbitrary bytes to the capture reader, as -load does with a file it
// is handed. A capture that reads must write and read again to the same
// bytes, and its analysis and reports must come out, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "inspect/checks/analysis.h"
#include "inspect/capture/capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto capture = inspect::DecodeCapture(std::span<const uint8_t>(data, size));
  if (!capture.ok()) return 0;
  auto bytes = inspect::EncodeCapture(capture->Raw, capture->Time);
  if (!bytes.ok()) return 0;  // e.g. a date the writer cannot hold
  auto again = inspect::DecodeCapture(*bytes);
  if (!again.ok()) std::abort();
  auto bytesAgain = inspect::EncodeCapture(again->Raw, again->Time);
  if (!bytesAgain.ok() || *bytesAgain != *bytes) std::abort();
  const inspect::Report report = inspect::Analyze(capture->Raw, capture->Time, "en");
  (void)report.Text();
  if (!report.JSON().ok()) std::abort();
  return 0;
}
