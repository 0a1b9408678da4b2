// Cellular (baseband and SIM card), the Setup Assistant, and the things a
// buyer must check by hand on the phone.
#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"

namespace inspect {
namespace {

constexpr std::string_view kSIMPrefix = "kCTSIMSupportSIMStatus";

Check baseband(const analysis& a) {
  const std::string version = a.v.str("BasebandVersion");
  const std::string status = a.v.str("BasebandStatus");
  const std::string category = a.m.CategoryCellular();
  if (version.empty()) {
    return MakeCheck(category, a.m.CheckBaseband(), Status::Fail, a.m.ValueNotRead(), a.m.BasebandMissing());
  }
  if (!status.empty() && status != "BBInfoAvailable") {
    return MakeCheck(category, a.m.CheckBaseband(), Status::Warn, version, a.m.BasebandNotReady(status));
  }
  return MakeCheck(category, a.m.CheckBaseband(), Status::Pass, version);
}

Check sim(const analysis& a, const std::string& status) {
  const std::string category = a.m.CategoryCellular();
  if (status == "kCTSIMSupportSIMStatusReady") {
    return MakeCheck(category, a.m.CheckSIM(), Status::Pass, a.m.SimReady());
  }
  if (status == "kCTSIMSupportSIMStatusPINLocked") {
    return MakeCheck(category, a.m.CheckSIM(), Status::Info, a.m.SimPINLocked());
  }
  if (status == "kCTSIMSupportSIMStatusNotInserted") {
    return MakeCheck(category, a.m.CheckSIM(), Status::Info, a.m.SimNotInserted());
  }
  // Other states are shown by their own name; a bare prefix keeps the whole
  // text so that the value is never empty.
  std::string value = status;
  if (status.starts_with(kSIMPrefix) && status.size() > kSIMPrefix.size()) value = status.substr(kSIMPrefix.size());
  return MakeCheck(category, a.m.CheckSIM(), Status::Info, value, status);
}

}  // namespace

void analysis::cellular() {
  if (!telephony) return;
  add(baseband(*this));
  std::string status = v.str("SIMStatus");
  if (!status.empty()) add(sim(*this, status));
}

void analysis::other() {
  if (v.domainBool("com.apple.PurpleBuddy", "SetupDone") != false) return;
  add(MakeCheck(m.CategoryOther(), m.CheckSetup(), Status::Info, m.SetupUnfinished(),
                    m.SetupUnfinishedDetail()));
}

std::vector<std::string> manualChecks(std::string_view lang, std::string_view productType) {
  locales::Messages m = locales::In(lang);
  std::string bio = hasFaceID(productType) ? m.BioFace() : hasTouchID(productType) ? m.BioTouch() : m.BioFaceOrTouch();
  return {m.ManualPartsHistory(bio), m.ManualBatteryHealth(), m.ManualTrueTone(),  m.ManualCoverage(),
          m.ManualCarrierLock(),     m.ManualFunctions(bio),  m.ManualExterior()};
}

}  // namespace inspect
