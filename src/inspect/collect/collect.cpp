#include "inspect/collect/collect.h"

#include <algorithm>

#include "inspect/collect/session.h"
#include "inspect/collect/step_budget.h"
#include "lockdown/errors.h"
#include "services/analytics.h"
#include "services/apps.h"
#include "services/diagnostics.h"
#include "services/mc.h"
#include "services/service_available.h"

namespace inspect {

const std::vector<std::string> rootKeys = {
    "ProductionSOC",   "ReleaseType",     "ModelNumber",     "RegionInfo",
    "SerialNumber",    "MLBSerialNumber", "BasebandVersion", "BasebandStatus",
    "NonVolatileRAM",  "BrickState",      "FusingStatus",    "ActivationState",
    "TelephonyCapability", "InternationalMobileEquipmentIdentity", "InternationalMobileEquipmentIdentity2",
    "SIMTrayStatus",   "BasebandSerialNumber",
};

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

const std::vector<std::string> gestaltKeys = {
    "ArtworkDeviceProductDescription", "HWModelStr", "SerialNumber", "ModelNumber",   "RegionInfo",
    "DeviceColor", "DeviceEnclosureColor", "ReleaseType", "ProductionSOC", "SysCfg",
};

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

void report(const Progress& progress, Step step) {
  if (progress) progress(step);
}

// The relay's answer to one IORegistry query, where an empty answer counts
// as none: recent systems answer a class they do not use with Success and
// no properties.
bool answered(const base::Result<plistx::Dictionary>& answer) { return answer.ok() && !answer->empty(); }

// The diagnostics relay's part of a full collection.
base::Status readDiagnostics(RawData& raw, lockdown::Client& client) {
  std::unique_ptr<services::DiagnosticsClient> relay = TRY(services::OpenDiagnostics(client));
  raw.readBattery(*relay);
  if (auto platform = relay->IORegistry("", "", "IOPlatformExpertDevice"); answered(platform)) {
    raw.PlatformReg = std::move(*platform);
  }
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
  raw.readSysCfg();
  relay->Close();
  return base::Ok();
}

// The relay's part of the overview read: battery and storage only.
base::Status readDiagnosticsInfo(RawData& raw, lockdown::Client& client) {
  std::unique_ptr<services::DiagnosticsClient> relay = TRY(services::OpenDiagnostics(client));
  raw.readBattery(*relay);
  partsRead parts = readParts(*relay, {"storage"});
  raw.Parts = std::move(parts.Parts);
  raw.PartsFailed = std::move(parts.Failed);
  relay->Close();
  return base::Ok();
}

void readAnalytics(RawData& raw, session& s) {
  services::AnalyticsScan scan;
  base::Status read = s.run([&](lockdown::Client& client) -> base::Status {
    scan = {};
    raw.Analytics = TRY(services::ReadAnalyticsBattery(client, scan));
    return base::Ok();
  });
  raw.AnalyticsScan = std::move(scan);
  if (!read.ok()) raw.AnalyticsErr = read.error();
}

void readApps(RawData& raw, session& s) {
  base::Status listed = s.run([&](lockdown::Client& client) {
    raw.Apps.clear();
    return services::ListApps(client, raw.Apps);
  });
  if (listed.ok()) return;
  raw.AppsErr = listed.error();
  raw.fail(Step::ReadApps, listed.error());
}

void readAFC2(RawData& raw, session& s) {
  base::Status probed = s.run([&](lockdown::Client& client) -> base::Status {
    raw.AFC2 = TRY(services::ServiceAvailable(client, kAFC2Service));
    return base::Ok();
  });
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
  auto held = std::make_shared<std::unique_ptr<lockdown::Client>>(std::move(client));
  return [held, opener = std::move(opener)]() -> base::Result<std::unique_ptr<lockdown::Client>> {
    if (*held) return std::move(*held);
    if (!opener) return base::Error("no opener for a new session");
    return opener();
  };
}

base::Status RawData::readLockdown(session& s) {
  base::Status root = s.run([&](lockdown::Client& client) -> base::Status {
    UDID = client.Device().UDID;
    Root = TRY(client.GetDomain(""));
    return base::Ok();
  });
  if (!root.ok()) return MakeStepError(Step::DeviceInfo, {}, root.error());

  for (const std::string& key : rootKeys) {
    if (Root.contains(key)) continue;
    base::IgnoreErrorBecause(s.run([&](lockdown::Client& client) -> base::Status {
      plistx::Value value = TRY(client.GetValue("", key));
      Root.insert_or_assign(key, std::move(value));
      return base::Ok();
    }),
                             "a root key the device does not tell is simply absent");
  }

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
  return base::Ok();
}

void RawData::readBattery(services::DiagnosticsClient& relay) {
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
  Errors.push_back(MakeStepError(Step::ReadBattery, {}, cause));
}

void RawData::readSysCfg() {
  if (!Gestalt) return;
  auto found = Gestalt->find("SysCfg");
  if (found == Gestalt->end() || !found->second.IsData()) return;
  plistx::Data block = std::move(*found->second.AsData());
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
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), query.Name) == wanted.end()) continue;
    bool unanswered = false;
    // Keeps a non-empty answer; notes a query the relay never answered.
    auto take = [&](base::Result<plistx::Dictionary> answer) {
      if (answered(answer)) {
        out.Parts.emplace(query.Name, std::move(*answer));
        return true;
      }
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
    if (unanswered && !out.Parts.contains(query.Name)) out.Failed.insert(query.Name);
  }
  return out;
}

base::Result<RawData> Collect(const Opener& opener, const Progress& progress) {
  session s(opener);
  RawData raw;

  report(progress, Step::DeviceInfo);
  TRY(WithinBudget(raw, Step::DeviceInfo, [&] { return raw.readLockdown(s); }));

  report(progress, Step::Diagnostics);
  WithinBudget(raw, Step::Diagnostics, [&] {
    base::Status diagnostics = s.run([&](lockdown::Client& client) { return readDiagnostics(raw, client); });
    if (!diagnostics.ok()) raw.fail(Step::StartDiagnostics, diagnostics.error());
  });

  report(progress, Step::Analytics);
  WithinBudget(raw, Step::Analytics, [&] { readAnalytics(raw, s); });
  report(progress, Step::Apps);
  WithinBudget(raw, Step::Apps, [&] { readApps(raw, s); });
  report(progress, Step::Jailbreak);
  WithinBudget(raw, Step::Jailbreak, [&] { readAFC2(raw, s); });
  report(progress, Step::Profiles);
  WithinBudget(raw, Step::Profiles, [&] { readProfiles(raw, s); });

  raw.scrub();
  s.close();
  return raw;
}

base::Result<RawData> CollectInfo(const Opener& opener) {
  session s(opener);
  RawData raw;
  TRY(WithinBudget(raw, Step::DeviceInfo, [&] { return raw.readLockdown(s); }));
  WithinBudget(raw, Step::Diagnostics, [&] {
    base::Status read = s.run([&](lockdown::Client& client) { return readDiagnosticsInfo(raw, client); });
    if (!read.ok()) raw.fail(Step::StartDiagnostics, read.error());
  });
  raw.scrub();
  s.close();
  return raw;
}

}  // namespace inspect
