/*
 * Reads everything the inspection needs from a device into one RawData. Collect and CollectInfo
 * first read the whole root lockdown domain within the DeviceInfo budget and fail outright if that
 * read fails; runLanes then spreads budgeted jobs (root keys, domains, the diagnostics relay,
 * analytics, apps, the AFC2 probe, profiles) over the given number of sessions, and every later
 * failure is only recorded in the RawData. The key and query lists at the top fix what is asked
 * for. Reuse wraps an opener so an already open client serves the first session.
 */
#include "inspect/collect/collect.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include "inspect/collect/lanes.h"
#include "inspect/collect/session.h"
#include "inspect/collect/step_budget.h"
#include "lockdown/errors.h"
#include "services/analytics.h"
#include "services/apps.h"
#include "services/diagnostics.h"
#include "services/mc.h"
#include "services/service_available.h"

namespace inspect {

// Asked one by one only when the whole-root read did not already return them; readRootKeys skips
// keys present in that answer.
const std::vector<std::string> rootKeys = {
    "ProductionSOC",   "ReleaseType",     "ModelNumber",     "RegionInfo",
    "SerialNumber",    "MLBSerialNumber", "BasebandVersion", "BasebandStatus",
    "NonVolatileRAM",  "BrickState",      "FusingStatus",    "ActivationState",
    "TelephonyCapability", "InternationalMobileEquipmentIdentity", "InternationalMobileEquipmentIdentity2",
    "SIMTrayStatus",   "BasebandSerialNumber",
};

// Each domain is read on its own, so one that fails does not stop the rest.
const std::vector<std::string> lockdownDomains = {
    "com.apple.disk_usage",
    "com.apple.disk_usage.factory",
    "com.apple.mobile.battery",
    "com.apple.fmip",
    "com.apple.mobile.chaperone",
    "com.apple.PurpleBuddy",
    "com.apple.mobile.backup",
    "com.apple.mobile.data_sync",
    "com.apple.international",
    "com.apple.mobile.software_behavior",
    "com.apple.mobile.wireless_lockdown",
    "com.apple.mobile.internal",
    "com.apple.mobile.restriction",
    "com.apple.xcode.developerdomain",
    "com.apple.security.mac.amfi",
};

// The SysCfg entry is taken out of the Gestalt answer by readSysCfg and parsed into its own tagged
// entries.
const std::vector<std::string> gestaltKeys = {
    "ArtworkDeviceProductDescription", "HWModelStr", "SerialNumber", "ModelNumber",   "RegionInfo",
    "DeviceColor", "DeviceEnclosureColor", "ReleaseType", "ProductionSOC", "SysCfg",
};

// For each part, either one IORegistry entry name is asked for, or the classes are tried in the
// listed order until one gives a non-empty answer; the first element is the key the part is stored
// under.
const std::vector<partQuery> partQueries = {
    {"camera",
     "",
     {"AppleH16CamIn", "AppleH15CamIn", "AppleH14CamIn", "AppleH13CamIn", "AppleH12CamIn", "AppleH11CamIn",
      "AppleH10CamIn", "AppleH9CamIn"}},
    {"pearl", "", {"ApplePearlSEPDriver"}},
    {"touchid", "", {"AppleBiometricSensor"}},
    {"mesadriver", "", {"AppleMesaSEPDriver"}},
    {"mesa", "mesa", {}},
    {"display", "", {"AppleCLCD", "AppleCLCD2", "IOMobileFramebuffer"}},
    {"touch", "", {"AppleMultitouchDevice"}},
    {"storage", "", {"AppleANS3NVMeController", "AppleANS2NVMeController", "AppleEmbeddedNVMeController"}},
    {"product", "product", {}},
};

namespace {

constexpr const char* kAFC2Service = "com.apple.afc2";
constexpr const char* kBatteryClass = "IOPMPowerSource";
constexpr const char* kBatteryEntry = "AppleSmartBattery";

// Progress may be empty, as CollectInfo passes it, so it is tested before the call.
void report(const Progress& progress, Step step) {
  if (progress) progress(step);
}

// The relay's answer to one IORegistry query, where an empty answer counts
// as none: recent systems answer a class they do not use with Success and
// no properties.
bool answered(const base::Result<plistx::Dictionary>& answer) { return answer.ok() && !answer->empty(); }

// The diagnostics relay's part of a full collection.
base::Status readRelay(RawData& raw, lockdown::Client& client) {
  // If the relay cannot be opened, nothing of this part is read and readDiagnostics records the
  // error under StartDiagnostics.
  std::unique_ptr<services::DiagnosticsClient> relay = TRY(services::OpenDiagnostics(client));
  raw.readBattery(*relay);
  // Left unset on an empty or failed answer, which makes platformStr read empty text.
  if (auto platform = relay->IORegistry("", "", "IOPlatformExpertDevice"); answered(platform)) {
    raw.PlatformReg = std::move(*platform);
  }
  // A failed full diagnostics read is dropped without an error entry.
  if (auto all = relay->All(); all.ok()) raw.DiagAll = std::move(*all);
  partsRead parts = readParts(*relay, {});
  raw.Parts = std::move(parts.Parts);
  raw.PartsFailed = std::move(parts.Failed);
  auto gestalt = relay->MobileGestalt(gestaltKeys);
  if (gestalt.ok()) {
    raw.Gestalt = std::move(*gestalt);
  } else {
    raw.GestaltErr = gestalt.error();
  }
  // Must follow the Gestalt assignment above, since it reads the SysCfg block out of Gestalt.
  raw.readSysCfg();
  relay->Close();
  return base::Ok();
}

// The relay's part of the overview read: battery and storage only.
base::Status readRelayInfo(RawData& raw, lockdown::Client& client) {
  std::unique_ptr<services::DiagnosticsClient> relay = TRY(services::OpenDiagnostics(client));
  raw.readBattery(*relay);
  partsRead parts = readParts(*relay, {"storage"});
  raw.Parts = std::move(parts.Parts);
  raw.PartsFailed = std::move(parts.Failed);
  relay->Close();
  return base::Ok();
}

void readDiagnostics(RawData& raw, session& s) {
  base::Status read = s.run([&](lockdown::Client& client) { return readRelay(raw, client); });
  if (!read.ok()) raw.fail(Step::StartDiagnostics, read.error());
}

void readDiagnosticsInfo(RawData& raw, session& s) {
  base::Status read = s.run([&](lockdown::Client& client) { return readRelayInfo(raw, client); });
  if (!read.ok()) raw.fail(Step::StartDiagnostics, read.error());
}

void readAnalytics(RawData& raw, session& s) {
  services::AnalyticsScan scan;
  base::Status read = s.run([&](lockdown::Client& client) -> base::Status {
    // Reset inside the closure so every call of it starts from an empty scan rather than one
    // holding an earlier call's findings.
    scan = {};
    raw.Analytics = TRY(services::ReadAnalyticsBattery(client, scan));
    return base::Ok();
  });
  // The scan is kept even when the read fails, with whatever it recorded up to that point.
  raw.AnalyticsScan = std::move(scan);
  // An analytics failure goes only to AnalyticsErr, not into Errors, unlike the apps and profiles
  // reads.
  if (!read.ok()) raw.AnalyticsErr = read.error();
}

void readApps(RawData& raw, session& s) {
  base::Status listed = s.run([&](lockdown::Client& client) {
    // Cleared inside the closure so every call lists into an empty vector.
    raw.Apps.clear();
    return services::ListApps(client, raw.Apps);
  });
  if (listed.ok()) return;
  // A listing failure is kept twice: in AppsErr and as a ReadApps step error.
  raw.AppsErr = listed.error();
  raw.fail(Step::ReadApps, listed.error());
}

void readAFC2(RawData& raw, session& s) {
  base::Status probed = s.run([&](lockdown::Client& client) -> base::Status {
    raw.AFC2 = TRY(services::ServiceAvailable(client, kAFC2Service));
    return base::Ok();
  });
  // A failed probe leaves AFC2 as it was and is kept only in AFC2Err.
  if (!probed.ok()) raw.AFC2Err = probed.error();
}

void readProfiles(RawData& raw, session& s) {
  base::Status read = s.run([&](lockdown::Client& client) -> base::Status {
    raw.MC = TRY(services::ReadMC(client));
    return base::Ok();
  });
  if (read.ok()) return;
  raw.MCErr = read.error();
  raw.fail(Step::ReadProfiles, read.error());
}

}  // namespace

Opener Reuse(std::unique_ptr<lockdown::Client> client, Opener opener) {
  // Shared state keeps one client for all copies of the returned opener; the mutex makes sure only
  // one caller takes it.
  struct handOver {
    std::mutex mutex;
    std::unique_ptr<lockdown::Client> client;  // guarded by mutex
  };
  auto held = std::make_shared<handOver>();
  held->client = std::move(client);
  return [held, opener = std::move(opener)]() -> base::Result<std::unique_ptr<lockdown::Client>> {
    {
      std::lock_guard lock(held->mutex);
      // Moving out leaves the held pointer empty, so the first call gets the handed-over client
      // and every later one opens a new session through opener.
      if (held->client) return std::move(held->client);
    }
    if (!opener) return base::Error("no opener for a new session");
    return opener();
  };
}

base::Status RawData::readRoot(session& s) {
  base::Status root = s.run([&](lockdown::Client& client) -> base::Status {
    UDID = client.Device().UDID;
    Root = TRY(client.GetDomain(""));
    return base::Ok();
  });
  // Wrapped as a DeviceInfo step error; Collect returns it, ending the collection.
  if (!root.ok()) return MakeStepError(Step::DeviceInfo, {}, root.error());
  return base::Ok();
}

void RawData::readRootKeys(session& s, const plistx::Dictionary& known) {
  for (const std::string& key : rootKeys) {
    if (known.contains(key)) continue;
    // Each key runs in its own session call and a failure only leaves that key out;
    // insert_or_assign overwrites any earlier value.
    base::IgnoreErrorBecause(s.run([&](lockdown::Client& client) -> base::Status {
      plistx::Value value = TRY(client.GetValue("", key));
      Root.insert_or_assign(key, std::move(value));
      return base::Ok();
    }),
                             "a root key the device does not tell is simply absent");
  }
}

void RawData::readDomains(session& s) {
  for (const std::string& domain : lockdownDomains) {
    base::Status read = s.run([&](lockdown::Client& client) -> base::Status {
      plistx::Dictionary values = TRY(client.GetDomain(domain));
      Domains.insert_or_assign(domain, std::move(values));
      return base::Ok();
    });
    // A domain the device does not have is no failure.
    if (!read.ok() && !base::Is(read.error(), lockdown::ErrValueMissing)) {
      Errors.push_back(MakeStepError(Step::ReadDomain, domain, read.error()));
    }
  }
}

void RawData::readBattery(services::DiagnosticsClient& relay) {
  // Asked by class first, then by entry name; a failed or empty class answer falls through to the
  // name query.
  auto byClass = relay.IORegistry("", "", kBatteryClass);
  if (answered(byClass)) {
    BatteryReg = std::move(*byClass);
    return;
  }
  auto byName = relay.IORegistry("", kBatteryEntry, "");
  if (answered(byName)) {
    BatteryReg = std::move(*byName);
    return;
  }
  // The first query's failure says most, unless it only came back empty.
  base::Error cause = !byClass.ok() ? byClass.error()
                      : !byName.ok()
                          ? byName.error()
                          : base::Error("diagnostics IORegistry: neither IOPMPowerSource nor AppleSmartBattery has "
                                        "properties");
  // For example, when the class query succeeds empty and the name query fails, the name query's
  // error is the one recorded.
  Errors.push_back(MakeStepError(Step::ReadBattery, {}, cause));
}

void RawData::readSysCfg() {
  if (!Gestalt) return;
  auto found = Gestalt->find("SysCfg");
  // No Gestalt, no SysCfg key, or a non-data value leaves SysCfg unset without an error.
  if (found == Gestalt->end() || !found->second.IsData()) return;
  plistx::Data block = std::move(*found->second.AsData());
  // The raw block is moved out and erased so Gestalt no longer carries it once it is parsed.
  Gestalt->erase(found);
  auto entries = syscfg::Parse(block);
  if (entries.ok()) {
    SysCfg = std::move(*entries);
  } else {
    SysCfgErr = entries.error();
  }
}

partsRead readParts(services::DiagnosticsClient& relay, const std::vector<std::string>& wanted) {
  partsRead out;
  for (const partQuery& query : partQueries) {
    // With a non-empty wanted list, queries whose name is not listed are skipped.
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), query.Name) == wanted.end()) continue;
    bool unanswered = false;
    // Keeps a non-empty answer; notes a query the relay never answered.
    auto take = [&](base::Result<plistx::Dictionary> answer) {
      if (answered(answer)) {
        out.Parts.emplace(query.Name, std::move(*answer));
        return true;
      }
      // An error counts as unanswered only when the relay itself is broken; an error from a
      // working relay means the part is simply absent.
      if (!answer.ok() && relay.Broken()) unanswered = true;
      return false;
    };
    if (!query.Entry.empty()) {
      take(relay.IORegistry("", query.Entry, ""));
    } else {
      for (const std::string& cls : query.Classes) {
        if (take(relay.IORegistry("", "", cls))) break;
      }
    }
    // A part reaches Failed only when no query for it stored an answer.
    if (unanswered && !out.Parts.contains(query.Name)) out.Failed.insert(query.Name);
  }
  return out;
}

namespace {

// A job of progress step progress whose reads belong to budget step
// budget, within that step's budget: begun at stepStart when the step runs
// as several jobs, else when the job begins.
laneJob budgeted(Step progress, Step budget, std::optional<base::Clock::time_point> stepStart,
                 std::function<void(RawData& part, session& s)> read) {
  return {progress, [budget, stepStart, read = std::move(read)](RawData& part, session& s) {
            // value_or runs when the job runs, so a job without stepStart starts its own clock
            // then, while the DeviceInfo jobs share the start of the root read.
            WithinBudgetFrom(stepStart.value_or(base::Clock::now()), part, budget, [&] { read(part, s); });
          }};
}

// A step that runs as several jobs may find its budget spent in each: the
// record says so once, where the last of them says it, as one read after
// another within one budget would.
void oneBudgetErrorPerStep(RawData& raw) {
  std::set<Step> told;
  // Walks backward so the last budget error of each step is the one kept: with budget errors A and
  // then C for the same step, C stays and A is erased.
  for (auto e = raw.Errors.end(); e != raw.Errors.begin();) {
    --e;
    const StepError* step = base::As<StepError>(*e);
    // Errors that are not step errors, or whose cause is not a spent budget, are left alone.
    if (step == nullptr || base::As<TimeBudgetSpent>(step->Err) == nullptr) continue;
    if (!told.insert(step->step).second) e = raw.Errors.erase(e);
  }
}

}  // namespace

// The second list gives the start order by job index: analytics, diagnostics, domains, root keys,
// apps, profiles, then the AFC2 probe.
laneJobs collectJobs(const plistx::Dictionary& root, base::Clock::time_point deviceInfoStart) {
  return {{
              budgeted(Step::DeviceInfo, Step::DeviceInfo, deviceInfoStart,
                       [&root](RawData& part, session& s) { part.readRootKeys(s, root); }),
              budgeted(Step::DeviceInfo, Step::DeviceInfo, deviceInfoStart,
                       [](RawData& part, session& s) { part.readDomains(s); }),
              budgeted(Step::Diagnostics, Step::Diagnostics, {},
                       [](RawData& part, session& s) { readDiagnostics(part, s); }),
              budgeted(Step::Analytics, Step::Analytics, {}, [](RawData& part, session& s) { readAnalytics(part, s); }),
              budgeted(Step::Apps, Step::Apps, {}, [](RawData& part, session& s) { readApps(part, s); }),
              budgeted(Step::Jailbreak, Step::Jailbreak, {}, [](RawData& part, session& s) { readAFC2(part, s); }),
              budgeted(Step::Profiles, Step::Profiles, {}, [](RawData& part, session& s) { readProfiles(part, s); }),
          },
          // The analytics-log transfer takes longest on a phone, so it starts first.
          {3, 2, 1, 0, 4, 6, 5}};
}

// Starts domains, then the relay's battery and storage read, then root keys; the relay job shows
// progress as DeviceInfo but spends the Diagnostics budget.
laneJobs collectInfoJobs(const plistx::Dictionary& root, base::Clock::time_point deviceInfoStart) {
  return {{
              budgeted(Step::DeviceInfo, Step::DeviceInfo, deviceInfoStart,
                       [&root](RawData& part, session& s) { part.readRootKeys(s, root); }),
              budgeted(Step::DeviceInfo, Step::DeviceInfo, deviceInfoStart,
                       [](RawData& part, session& s) { part.readDomains(s); }),
              budgeted(Step::DeviceInfo, Step::Diagnostics, {},
                       [](RawData& part, session& s) { readDiagnosticsInfo(part, s); }),
          },
          {1, 2, 0}};
}

base::Result<RawData> Collect(const Opener& opener, const Progress& progress, int sessions) {
  session s(opener);
  RawData raw;
  report(progress, Step::DeviceInfo);
  const base::Clock::time_point start = base::Clock::now();
  // The root read must finish first: its answer tells the root-key job which keys it can skip, and
  // its failure ends the collection.
  TRY(WithinBudgetFrom(start, raw, Step::DeviceInfo, [&] { return raw.readRoot(s); }));
  runLanes(raw, s, opener, collectJobs(raw.Root, start), sessions, progress, Step::DeviceInfo);
  oneBudgetErrorPerStep(raw);
  raw.scrub();
  s.close();
  return raw;
}

base::Result<RawData> CollectInfo(const Opener& opener, int sessions) {
  session s(opener);
  RawData raw;
  const base::Clock::time_point start = base::Clock::now();
  TRY(WithinBudgetFrom(start, raw, Step::DeviceInfo, [&] { return raw.readRoot(s); }));
  // No progress callback is given, so the overview read reports no steps.
  runLanes(raw, s, opener, collectInfoJobs(raw.Root, start), sessions, {}, Step::DeviceInfo);
  oneBudgetErrorPerStep(raw);
  raw.scrub();
  s.close();
  return raw;
}

}  // namespace inspect
