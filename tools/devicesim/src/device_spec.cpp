/*
 * Turns a profile dictionary into a checked DeviceSpec. ReadDeviceSpec reads the identity and
 * connection entries and then the optional Pairing and Services dictionaries, stopping at the
 * first error. The pairing helpers write straight into the spec it is building, and each error
 * carries the "profile: " prefix from bad().
 */
#include "device_spec.h"

namespace devicesim {

namespace {

base::Error bad(const std::string& what) { return base::Error("profile: " + what); }

base::Result<PairingState> readPairingState(const std::string& state) {
  // A missing or empty State counts as Trusted, so a profile without one pairs at once.
  if (state.empty() || state == "Trusted") return PairingState::kTrusted;
  if (state == "Pending") return PairingState::kPending;
  if (state == "Locked") return PairingState::kLocked;
  if (state == "Denied") return PairingState::kDenied;
  return bad("Pairing.State " + state + " is none of Trusted, Pending, Locked, Denied");
}

base::Status readPairing(const plistx::Dictionary& pairing, DeviceSpec& spec) {
  spec.pairing = TRY(readPairingState(plistx::String(plistx::Get(pairing, "State")).value_or("")));
  spec.pairingTimes = static_cast<int>(plistx::Int(plistx::Get(pairing, "Times")));
  spec.alreadyPaired = plistx::Bool(plistx::Get(pairing, "AlreadyPaired"));
  // An EscrowBag that is not data is ignored, so the spec keeps an empty bag.
  if (const auto* bag = plistx::Get(pairing, "EscrowBag"); bag && bag->AsData()) spec.escrowBag = *bag->AsData();
  // An absent form means PKCS1; any other value besides the two named here is an error.
  const std::string form = plistx::String(plistx::Get(pairing, "PublicKeyForm")).value_or("PKCS1");
  if (form == "SubjectPublicKeyInfo") {
    spec.keyForm = PublicKeyForm::kSubjectPublicKeyInfo;
  } else if (form != "PKCS1") {
    return bad("Pairing.PublicKeyForm " + form + " is neither PKCS1 nor SubjectPublicKeyInfo");
  }
  return base::Ok();
}

}  // namespace

base::Result<DeviceSpec> ReadDeviceSpec(const plistx::Dictionary& profile) {
  DeviceSpec spec;
  const plistx::Value* root = plistx::Path(profile, {"Lockdown", "Root"});
  // Everything below reads from this dictionary, so the check must come first.
  if (plistx::Dict(root) == nullptr) return bad("no Lockdown.Root dictionary");
  spec.udid = plistx::String(plistx::Path(*root, {"UniqueDeviceID"})).value_or("");
  if (spec.udid.empty()) return bad("no Lockdown.Root.UniqueDeviceID");
  spec.wifiAddress = plistx::String(plistx::Path(*root, {"WiFiAddress"})).value_or("");
  // A profile without ConnectionType is attached as USB.
  spec.connectionType = plistx::String(plistx::Get(profile, "ConnectionType")).value_or("USB");
  if (spec.connectionType != "USB" && spec.connectionType != "Network") {
    return bad("ConnectionType " + spec.connectionType + " is neither USB nor Network");
  }
  // A malformed Pairing entry makes the whole profile fail, with readPairing's message.
  if (const auto* pairing = plistx::Dict(plistx::Get(profile, "Pairing"))) TRY(readPairing(*pairing, spec));
  if (const auto* services = plistx::Dict(plistx::Get(profile, "Services"))) {
    for (const auto& [name, options] : *services) {
      // Each service name maps to its EnableServiceSSL flag, read from that service's options.
      spec.services[name.str()] = plistx::Bool(plistx::Path(options, {"EnableServiceSSL"}));
    }
  }
  spec.escrowLocked = plistx::Bool(plistx::Get(profile, "EscrowLocked"));
  return spec;
}

}  // namespace devicesim
