/*
 * Builds the history record of an inspection from its report and raw data. FromReport fills the
 * time, device keys, battery, part serials and encoded capture, and calls TakeVerdict for the
 * parts that come from grading. TakeVerdict can later be run alone on the same record after the
 * report changes. DeviceKeysOf reads the identities straight from raw, and LocalStation gives the
 * host name that callers store as the station.
 */
#include "history/from_report.h"

#include <limits.h>
#include <unistd.h>

#include "inspect/capture/capture.h"
#include "inspect/checks/parts.h"
#include "inspect/checks/view.h"
#include "inspect/report/sections.h"

namespace history {
namespace {

// Follows the five StatusCounts fields; any status other than the four named ones is counted as
// Unknown.
StatusCounts countsOf(const inspect::Report& report) {
  StatusCounts counts;
  for (const inspect::Check& check : report.Checks) {
    switch (check.Status) {
      case inspect::Status::Pass: ++counts.Pass; break;
      case inspect::Status::Info: ++counts.Info; break;
      case inspect::Status::Warn: ++counts.Warn; break;
      case inspect::Status::Fail: ++counts.Fail; break;
      default: ++counts.Unknown;
    }
  }
  return counts;
}

// The health when one is known (above 0), the cycle count when it was read.
BatteryRecord batteryOf(const inspect::Report& report) {
  BatteryRecord record;
  // Without a battery, the record keeps no health, no cycles and an empty serial.
  if (!report.Battery) return record;
  const inspect::Battery& b = *report.Battery;
  // A health of 0 or below is left unset rather than stored.
  if (b.Health() > 0) record.Health = b.Health();
  if (b.HasCycleCount) record.Cycles = b.CycleCount;
  record.Serial = inspect::Trim(b.Serial);
  return record;
}

}  // namespace

base::Result<Inspection> FromReport(const inspect::Report& report, const inspect::RawData& raw) {
  Inspection in;
  in.Time = report.Time;
  in.Device = DeviceKeysOf(raw);
  TakeVerdict(in, report);
  in.Battery = batteryOf(report);
  // emplace keeps the first serial when a part key repeats.
  for (const inspect::PartSerial& part : inspect::currentPartSerials(raw, report.Battery, in.Device.ProductType)) {
    in.Parts.emplace(part.Key, part.Serial);
  }
  // An encoding failure makes FromReport return that error, and no record is produced.
  in.Capture = TRY(inspect::EncodeCapture(raw, report.Time));
  return in;
}

void TakeVerdict(Inspection& record, const inspect::Report& report) {
  record.Verdict = report.VerdictCode();
  record.Counts = countsOf(report);
  // Cleared first so that running it again on a record replaces the checks instead of appending to
  // them.
  record.Checks.clear();
  for (const inspect::Check& c : report.Checks) record.Checks.push_back({c.CategoryKey, c.TitleKey, c.Status, c.Value});
}

DeviceKeys DeviceKeysOf(const inspect::RawData& raw) {
  const inspect::view v(raw);
  DeviceKeys keys;
  // The UDID taken with the raw data wins; lockdown's UniqueDeviceID fills in only when it is
  // empty.
  keys.UDID = raw.UDID.empty() ? v.str("UniqueDeviceID") : raw.UDID;
  keys.ECID = inspect::ECIDText(v.root("UniqueChipID"));
  keys.Serial = v.str("SerialNumber");
  keys.IMEI = v.str("InternationalMobileEquipmentIdentity");
  keys.IMEI2 = v.str("InternationalMobileEquipmentIdentity2");
  keys.ProductType = v.str("ProductType");
  keys.IOSVersion = v.str("ProductVersion");
  keys.IOSBuild = v.str("BuildVersion");
  keys.Name = v.str("DeviceName");
  return keys;
}

std::string LocalStation() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte less than the buffer is offered, so the zeroed last byte always ends the string, even
  // when the name is cut short.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace history
