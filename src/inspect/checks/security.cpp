// The security step: activation, Activation Lock and the system flags here;
// supervision and management in management.cpp, jailbreak in jailbreak.cpp.
#include <cctype>

#include "inspect/checks/security_checks.h"

namespace inspect {

namespace sec {

std::optional<std::string> NVRAMText(const analysis& a, std::string_view name) {
  const plistx::Dictionary* nvram = plistx::Dict(a.v.root("NonVolatileRAM"));
  if (nvram == nullptr) return std::nullopt;
  return plistx::String(plistx::Get(*nvram, name));
}

void activation(analysis& a) {
  const std::string state = a.v.str("ActivationState");
  constexpr std::string_view title = "checkActivation";
  if (state.empty()) {
    a.add(Make(a, title, Status::Unknown));
  } else if (state == "Activated") {
    a.add(Make(a, title, Status::Pass, a.m.ActivationActivated()));
  } else if (state == "Unactivated") {
    a.add(Make(a, title, Status::Info, a.m.ActivationUnactivated(), a.m.ActivationUnactivatedDetail()));
  } else if (state == "FactoryActivated") {
    a.add(Make(a, title, Status::Warn, a.m.ActivationFactory(), a.m.ActivationFactoryDetail()));
  } else {
    a.add(Make(a, title, Status::Warn, state, a.m.ActivationOtherDetail()));
  }
}

void findMy(analysis& a) {
  const analysis::FindMy state = a.findMyState();
  constexpr std::string_view title = "checkFindMy";
  if (!state.known) {
    a.add(Make(a, title, Status::Unknown, {}, a.m.FindMyUnknown()));
  } else if (state.on) {
    a.add(Make(a, title, Status::Warn, a.m.FindMyOn(), a.m.JoinSentences({state.note, a.m.FindMyOnDetail()})));
  } else {
    a.add(Make(a, title, Status::Pass, a.m.ValueOff(), state.note));
  }
}

void systemFlags(analysis& a) {
  if (a.v.domainBool("com.apple.security.mac.amfi", "DeveloperModeStatus") == true) {
    a.add(Make(a, "checkDeveloperMode", Status::Info, a.m.ValueOn(), a.m.DeveloperModeDetail()));
  }
  if (a.v.boolean("BrickState") == true) {
    // Every phone that is not activated reports BrickState, an erased phone
    // offered for sale among them: only beside "Activated" is it a finding.
    if (a.v.str("ActivationState") == "Activated") {
      a.add(Make(a, "checkBrickState", Status::Warn, a.m.BrickStateLocked(), a.m.BrickStateDetail()));
    } else {
      a.add(Make(a, "checkBrickState", Status::Info, a.m.BrickStateUntilActivated(),
                 a.m.BrickStateUnactivatedDetail()));
    }
  }
  // Retail units leave boot-args empty; the value is shown as the device
  // holds it.
  if (std::optional<std::string> args = NVRAMText(a, "boot-args"); args && !Trim(*args).empty()) {
    a.add(Make(a, "checkBootArgs", Status::Warn, *args, a.m.BootArgsDetail()));
  }
}

}  // namespace sec


analysis::FindMy analysis::findMyState() const {
  if (std::optional<bool> associated = v.domainBool("com.apple.fmip", "IsAssociated")) return {*associated, true, {}};
  // Phones that do not answer IsAssociated still keep Activation Lock's
  // state in NVRAM.
  const std::string locked = Trim(sec::NVRAMText(*this, "fm-activation-locked").value_or(""));
  if (locked.empty()) return {};
  FindMy state{EqualFold(locked, "YES"), true, "NVRAM fm-activation-locked = " + locked};
  const std::string account = Trim(sec::NVRAMText(*this, "fm-account-masked").value_or(""));
  if (!account.empty()) state.note = m.JoinList(state.note, m.FindMyAccount(account));
  return state;
}

void analysis::security() {
  sec::activation(*this);
  sec::findMy(*this);
  sec::supervision(*this);
  sec::management(*this);
  jailbreak();
  sec::systemFlags(*this);
}

}  // namespace inspect
