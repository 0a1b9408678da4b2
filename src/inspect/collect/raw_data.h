// Everything read from one device, and how the reading went. Filled by the
// collection, then only read: the analysis never changes it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "plistx/value.h"
#include "services/analytics_search.h"
#include "services/apps.h"
#include "services/mc.h"
#include "inspect/collect/step.h"
#include "syscfg/syscfg.h"

namespace services {
class DiagnosticsClient;
}

namespace inspect {

class session;

struct RawData {
  // The UDID of the device read.
  std::string UDID;
  // The root lockdown domain, plus root keys that had to be asked one by one.
  plistx::Dictionary Root;
  // Named lockdown domains that could be read.
  std::map<std::string, plistx::Dictionary> Domains;
  // IORegistry properties of the battery; none when neither query answered.
  std::optional<plistx::Dictionary> BatteryReg;
  // IORegistry properties of IOPlatformExpertDevice; none when not read.
  std::optional<plistx::Dictionary> PlatformReg;
  // MobileGestalt answers (without Status and SysCfg); none when not read.
  std::optional<plistx::Dictionary> Gestalt;
  std::optional<base::Error> GestaltErr;
  // The factory configuration block's entries; none when not read.
  std::optional<syscfg::Entries> SysCfg;
  std::optional<base::Error> SysCfgErr;
  // The Diagnostics dictionary of the relay's "All" request; none when not read.
  std::optional<plistx::Dictionary> DiagAll;
  // IORegistry properties per part name ("camera", "display", …).
  std::map<std::string, plistx::Dictionary> Parts;
  // Part names whose queries failed (rather than answered empty), so that a
  // missing part can be told from one that could not be read.
  std::set<std::string> PartsFailed;
  // Installed apps; may be partial when AppsErr is set.
  std::vector<services::App> Apps;
  std::optional<base::Error> AppsErr;
  // Whether "com.apple.afc2" could be started; none when the probe failed.
  std::optional<bool> AFC2;
  std::optional<base::Error> AFC2Err;
  // Configuration profiles and the cloud configuration.
  std::optional<services::MCInfo> MC;
  std::optional<base::Error> MCErr;
  // Battery values from the newest analytics log that has them.
  std::optional<services::AnalyticsBattery> Analytics;
  // What the analytics search saw, also when it found nothing.
  std::optional<services::AnalyticsScan> AnalyticsScan;
  std::optional<base::Error> AnalyticsErr;
  // Failures by step (StepError payloads), in the order they happened.
  std::vector<base::Error> Errors;

  // True when the record comes from a full collection (apps listed or
  // tried, or the afc2 probe ran); a quick read answers false.
  bool inspected() const { return !Apps.empty() || AppsErr.has_value() || AFC2.has_value(); }

  // Records a failure of step (nothing when err is empty).
  void fail(Step step, const std::optional<base::Error>& err);

  // Takes over what part read: every field part set (entries of the maps,
  // Root's keys included), and its Errors after these. A collection's
  // separate reads each fill a part of their own and are merged in order.
  void absorb(RawData&& part);

  // The collection's steps that fill the record (collect.cpp, scrub.cpp).
  // Reads UDID and Root; fails (a StepError for Step::DeviceInfo) when the
  // root domain cannot be read.
  base::Status readRoot(session& s);
  // Asks one by one for the root keys that known (the root domain read
  // whole) lacks, into Root.
  void readRootKeys(session& s, const plistx::Dictionary& known);
  // Reads the named lockdown domains into Domains.
  void readDomains(session& s);
  // Reads BatteryReg through the diagnostics relay.
  void readBattery(services::DiagnosticsClient& relay);
  // Moves a SysCfg block out of Gestalt and parses it into SysCfg.
  void readSysCfg();
  // Removes subscriber identifiers and other accounts' names.
  void scrub();
};

}  // namespace inspect
