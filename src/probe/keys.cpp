/*
 * Asks each name in probeKeyNames over lockdown, one request per key, then asks for all of them at
 * once through MobileGestalt on the diagnostics relay. The result holds one KeyResult per key and
 * source. A missing value and a failed request become results with their status rather than
 * stopping the probe. A broken lockdown client ends the lockdown pass early, and a failed
 * MobileGestalt request gives one result with key "*".
 */
#include "lockdown/errors.h"
#include "probe/probe.h"

namespace probe {

// This order is the order of the results. ItemCount counts each name twice, once for each source.
const std::vector<std::string> probeKeyNames = {
    "SysCfg", "SysCfgData", "SysCfgDict", "BatterySerialNumber", "BatterySerialNumberRAW", "BatterySerialNumberMD",
    "PanelSerialNumber", "RawPanelSerialNumber", "CoverglassSerialNumber", "RearFacingCameraModuleSerialNumber",
    "FrontFacingCameraModuleSerialNumber", "BackSuperWideCameraSNUM", "InfraredCameraSerialNumber",
    "ArcModuleSerialNumber", "YonkersSerialNumber", "SavageSerialNumber", "RosalineSerialNumber", "MesaSerialNumber",
    "JasperSNUM", "LynxSerialNumber", "NovaSerialNum", "LatticeSerialNumber", "AmbientLightSensorSerialNumber",
    "WirelessBoardSerialNumber", "WirelessBoardSnum", "LunaFlexSerialNumber", "BasebandBoardSnum",
    "InterfaceModuleSerialNumber", "BatterySerialChanged", "BatterySerialChangedHistory", "BatterySerialNumberChanged",
    "BatteryAuth", "DeviceSupportsBatteryModuleAuthentication", "BatteryCellDisconnectCount", "BatteryShutdownReason",
    "CycleCountLastQmax", "LifeTimeQmaxUpdateCounter", "FDRSealingStatus", "FDRCalibration", "FDRReportError",
    "TouchIDHealthy", "MultiSensorOK", "NANDType", "DiskVendor", "DiskType", "NANDWriteCount", "NANDPowerOnTime",
    "NandControllerUID", "EffectiveProductionStatusSEP", "EffectiveSecurityModeSEP",
};

namespace {

constexpr const char* kLockdown = "lockdown";
constexpr const char* kGestalt = "MobileGestalt";

// A value the device reports as absent (ErrValueMissing) becomes "missing". Any other failure
// keeps its text in Status. Value is set only on success.
KeyResult lockdownKey(lockdown::Client& client, const std::string& key) {
  auto value = client.GetValue("", key);
  if (value.ok()) return {kLockdown, key, "ok", std::move(*value)};
  if (base::Is(value.error(), lockdown::ErrValueMissing)) return {kLockdown, key, "missing", {}};
  return {kLockdown, key, "error: " + value.error().Text(), {}};
}

}  // namespace

std::vector<KeyResult> probeKeys(lockdown::Client& client, services::DiagnosticsClient& diagnostics) {
  std::vector<KeyResult> out;
  for (const std::string& key : probeKeyNames) {
    out.push_back(lockdownKey(client, key));
    // A broken client refuses everything; the rest would only repeat it.
    if (client.Broken()) break;
  }
  // One request covers every name. Its answer is a dictionary keyed by name, and a name absent
  // from it is reported as "missing".
  auto answers = diagnostics.MobileGestalt(probeKeyNames);
  if (!answers.ok()) {
    out.push_back({kGestalt, "*", "error: " + answers.error().Text(), {}});
    return out;
  }
  for (const std::string& key : probeKeyNames) {
    const plistx::Value* value = plistx::Get(*answers, key);
    if (value) out.push_back({kGestalt, key, "ok", *value});
    else out.push_back({kGestalt, key, "missing", {}});
  }
  return out;
}

}  // namespace probe
