/*
 * Builds the MobileGestalt answer by copying each asked key from the profile's "MobileGestalt"
 * dictionary. The "SysCfg" key is answered separately, from the profile's SysCfg section.
 */
#include "services/mobile_gestalt.h"

#include "services/syscfg_block.h"

namespace devicesim {

namespace {

constexpr char kSysCfgKey[] = "SysCfg";

// The block as the device answers it, or nothing when the profile has none.
base::Result<std::optional<plistx::Value>> sysCfgValue(const plistx::Dictionary& profile) {
  const auto* section = plistx::Get(profile, kSysCfgKey);
  // With no section, the key is left out of the answer rather than failing.
  if (!section) return std::optional<plistx::Value>();
  if (section->IsData()) return std::optional<plistx::Value>(*section);
  if (const auto* entries = section->AsDict()) return std::optional<plistx::Value>(TRY(BuildSysCfgBlock(*entries)));
  return base::Error("SysCfg must be a dictionary of entries or data");
}

}  // namespace

base::Result<plistx::Dictionary> GestaltAnswer(const plistx::Dictionary& profile, const plistx::Array& keys) {
  // The deprecated flag short-circuits, so the asked keys are ignored entirely.
  if (plistx::Bool(plistx::Get(profile, "MobileGestaltDeprecated"))) {
    return plistx::Dictionary{{"Status", "MobileGestaltDeprecated"}};
  }
  const auto* values = plistx::Dict(plistx::Get(profile, "MobileGestalt"));
  plistx::Dictionary answer{{"Status", "Success"}};
  for (const auto& keyValue : keys) {
    auto key = plistx::String(keyValue);
    // Keys that are not strings are skipped, and keys the device does not know are left out.
    if (!key) continue;
    if (*key == kSysCfgKey) {
      // TRY makes a SysCfg build error fail the whole answer.
      if (auto block = TRY(sysCfgValue(profile))) answer[*key] = std::move(*block);
    } else if (const auto* value = values ? plistx::Get(*values, *key) : nullptr) {
      answer[*key] = *value;
    }
  }
  return answer;
}

}  // namespace devicesim
