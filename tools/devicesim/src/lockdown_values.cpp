/*
 * Answers lockdown GetValue lookups from the profile's Lockdown dictionary. Without a session, a
 * caller can only read the root domain, filtered to kSessionlessKeys. In a session it can also
 * read the named domains. The ByKeyOnly dictionaries are read only when a key is named, and never
 * appear in a whole-domain answer.
 */
#include "lockdown_values.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace devicesim {

namespace {

// Keys a phone tells any host, trusted or not (without a session).
constexpr std::array<std::string_view, 22> kSessionlessKeys = {
    "BasebandStatus",   "BasebandVersion",   "BuildVersion",    "CPUArchitecture",  "ChipID",
    "DeviceClass",      "DeviceColor",       "DeviceName",      "DevicePublicKey",  "FirmwareVersion",
    "HardwareModel",    "HardwarePlatform",  "HasSiDP",         "ProductName",      "ProductType",
    "ProductVersion",   "ProductionSOC",     "ProtocolVersion", "TelephonyCapability", "UniqueChipID",
    "UniqueDeviceID",   "WiFiAddress",
};

const plistx::Dictionary* lockdownDict(const DeviceState& device, std::string_view part) {
  return plistx::Dict(plistx::Path(device.ProfileDict(), {"Lockdown", part}));
}

// The root domain as a whole: the profile's Root plus the phone's key.
plistx::Dictionary rootDomain(const DeviceState& device) {
  plistx::Dictionary root;
  if (const auto* d = lockdownDict(device, "Root")) root = *d;
  // Set after copying, so the phone's real key replaces any DevicePublicKey in the profile.
  root["DevicePublicKey"] = device.PublicKeyPem();
  return root;
}

bool sessionless(std::string_view key) {
  return std::find(kSessionlessKeys.begin(), kSessionlessKeys.end(), key) != kSessionlessKeys.end();
}

ValueAnswer missing() { return {std::nullopt, "MissingValue"}; }

ValueAnswer rootValue(const DeviceState& device, bool inSession, const std::string& key) {
  plistx::Dictionary root = rootDomain(device);
  // Without a session even the whole-domain answer shows only the keys in kSessionlessKeys.
  if (!inSession) erase_if(root, [](const auto& entry) { return !sessionless(entry.first); });
  if (key.empty()) return {plistx::Value(std::move(root)), ""};
  if (const auto* value = plistx::Get(root, key)) return {*value, ""};
  if (!inSession) return missing();
  // Reached only in a session and only for a named key absent from Root.
  if (const auto* value = plistx::Path(device.ProfileDict(), {"Lockdown", "RootByKeyOnly", key})) return {*value, ""};
  return missing();
}

ValueAnswer domainValue(const DeviceState& device, const std::string& domain, const std::string& key) {
  const plistx::Value* whole = plistx::Path(device.ProfileDict(), {"Lockdown", "Domains", domain});
  const plistx::Value* byKey = plistx::Path(device.ProfileDict(), {"Lockdown", "DomainsByKeyOnly", domain});
  if (whole == nullptr && byKey == nullptr) return missing();
  // A domain found only in DomainsByKeyOnly answers the whole-domain request with an empty
  // dictionary.
  if (key.empty()) return {whole ? *whole : plistx::Value(plistx::Dictionary{}), ""};
  // Domains wins over DomainsByKeyOnly when both hold the key.
  for (const plistx::Value* source : {whole, byKey}) {
    if (const auto* value = source ? plistx::Path(*source, {key}) : nullptr) return {*value, ""};
  }
  return missing();
}

}  // namespace

ValueAnswer LookupValue(const DeviceState& device, bool inSession, const std::string& domain, const std::string& key) {
  if (domain.empty()) return rootValue(device, inSession, key);
  // Named domains are never shown to a host without a session.
  if (!inSession) return missing();
  return domainValue(device, domain, key);
}

}  // namespace devicesim
