/*
 * Opens one device, runs the IORegistry probe into the given path and writes a text summary beside
 * it, then closes the device whether or not the probe succeeded.
 */
#include "dump_ioreg.h"

#include "inspect/collect/open_device.h"
#include "base/write_file.h"
#include "locales/format.h"
#include "opening.h"
#include "output.h"
#include "probe/probe.h"

namespace cli {
namespace {

constexpr size_t kSummaryValueLimit = 300;

base::Status probeInto(lockdown::Client& client, const std::string& path) {
  probe::Report report;
  TRY(probe::Probe(client, path, report));
  return base::WriteFile(path + ".txt", probe::Summary(report, kSummaryValueLimit));
}

}  // namespace

base::Status dumpIORegistry(const std::string& lang, const std::string& udid, const std::string& path) {
  inspect::OpenedDevice opened = TRY(OpenWanted(lang, udid));
  PrintErr(locales::Format(lang, "cliProbing", {{"count", static_cast<int64_t>(probe::ItemCount())}}) + "\n");
  base::Status probed = probeInto(*opened.client, path);
  // The close happens before the probe's error is returned, so the client is closed on both paths;
  // a close error is dropped.
  base::IgnoreErrorBecause(opened.client->Close(), "the probe's outcome is what matters");
  TRY(probed);
  PrintErr(locales::Format(lang, "cliWrote", {{"path", path}}) + "\n");
  return base::Ok();
}

}  // namespace cli
