// Cellular (baseband and SIM card), the Setup Assistant, and the things a
// buyer must check by hand on the phone.
#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"

namespace inspect {
namespace {

// The shared prefix of SIM status names. It is stripped when an unlisted state is shown.
constexpr std::string_view kSIMPrefix = "kCTSIMSupportSIMStatus";

Check baseband(const analysis& a) {
  const std::string version = a.v.str("BasebandVersion");
  const std::string status = a.v.str("BasebandStatus");
    // A missing version fails, whatever the status says.
    if (version.empty()) {
    return KeyedCheck(a.lang, "categoryCellular", "checkBaseband", Status::Fail, a.m.ValueNotRead(), a.m.BasebandMissing());
  }
  // An empty status does not warn. Only a reported status other than BBInfoAvailable warns, and
  // the version is still shown.
  if (!status.empty() && status != "BBInfoAvailable") {
    return KeyedCheck(a.lang, "categoryCellular", "checkBaseband", Status::Warn, version, a.m.BasebandNotReady(status));
  }
  return KeyedCheck(a.lang, "categoryCellular", "checkBaseband", Status::Pass, version);
}

Check sim(const analysis& a, const std::string& status) {
    // Four known states get their own wording; only OperatorLocked also keeps the raw status as
    // its detail.
    if (status == "kCTSIMSupportSIMStatusReady") {
    return KeyedCheck(a.lang, "categoryCellular", "checkSIM", Status::Pass, a.m.SimReady());
  }
  if (status == "kCTSIMSupportSIMStatusPINLocked") {
    return KeyedCheck(a.lang, "categoryCellular", "checkSIM", Status::Info, a.m.SimPINLocked());
  }
  if (status == "kCTSIMSupportSIMStatusNotInserted") {
    return KeyedCheck(a.lang, "categoryCellular", "checkSIM", Status::Info, a.m.SimNotInserted());
  }
  if (status == "kCTSIMSupportSIMStatusOperatorLocked") {
    return KeyedCheck(a.lang, "categoryCellular", "checkSIM", Status::Info, a.m.SimOperatorLocked(), status);
  }
  // Other states are shown by their own name; a bare prefix keeps the whole
  // text so that the value is never empty.
  std::string value = status;
  // For example, "kCTSIMSupportSIMStatusBusy" shows as "Busy". The prefix alone fails the size
  // test and stays whole.
  if (status.starts_with(kSIMPrefix) && status.size() > kSIMPrefix.size()) value = status.substr(kSIMPrefix.size());
  return KeyedCheck(a.lang, "categoryCellular", "checkSIM", Status::Info, value, status);
}

}  // namespace

void analysis::cellular() {
  // Devices without telephony get no cellular checks at all.
  if (!telephony) return;
  add(baseband(*this));
  std::string status = v.str("SIMStatus");
  // An empty SIM status adds no SIM check.
  if (!status.empty()) add(sim(*this, status));
}

void analysis::other() {
  // Only an explicit false adds the check; true or an unread value (nullopt) returns early.
  if (v.domainBool("com.apple.PurpleBuddy", "SetupDone") != false) return;
  add(KeyedCheck(lang, "categoryOther", "checkSetup", Status::Info, m.SetupUnfinished(), m.SetupUnfinishedDetail()));
}

std::vector<std::string> manualChecks(std::string_view lang, std::string_view productType) {
  locales::Messages m = locales::In(lang);
  // Face ID is tested first. Product types in neither list, unknown ones included, get the
  // combined wording.
  std::string bio = hasFaceID(productType) ? m.BioFace() : hasTouchID(productType) ? m.BioTouch() : m.BioFaceOrTouch();
  return {m.ManualPartsHistory(bio), m.ManualBatteryHealth(), m.ManualTrueTone(),  m.ManualCoverage(),
          m.ManualCarrierLock(),     m.ManualFunctions(bio),  m.ManualExterior()};
}

}  // namespace inspect
