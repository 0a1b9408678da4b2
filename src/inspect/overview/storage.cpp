// The storage breakdown of the overview: disk usage, the apps' share, and
// what the storage chip's IORegistry entry says about itself.
#include <limits>

#include "inspect/report/format_value.h"
#include "inspect/overview/overview.h"
#include "inspect/checks/view.h"
#include "locales/messages.h"

namespace inspect {
namespace {

// A value of the storage entry as text: data only when it reads as text,
// anything else by FormatValue; trimmed.
std::string textOf(const plistx::Value* v) {
  if (!v) return {};
  // plistx::String decides whether the bytes read as text. When they do not, the result is empty
  // rather than hex.
  if (v->IsData()) return Trim(plistx::String(*v).value_or(std::string()));
  return Trim(FormatValue(*v));
}

// A null dictionary, as when the controller characteristics are missing, gives an empty string,
// which addNonEmpty then drops.
std::string at(const plistx::Dictionary* dict, std::string_view key) {
  return dict ? textOf(plistx::Get(*dict, key)) : std::string();
}

std::string cellType(const plistx::Dictionary* controller) {
  if (!controller) return {};
  std::optional<int64_t> n = NumberOf(plistx::Get(*controller, "cell-type"));
  if (!n) return {};
  switch (*n) {
    case 1: return "SLC";
    case 2: return "MLC";
    case 3: return "TLC";
    case 4: return "QLC";
    // Codes outside 1 to 4 are shown as their number.
    default: return std::to_string(*n);
  }
}

// Empty values are dropped, so Info and Limits hold only what the chip reported.
void addNonEmpty(std::vector<Field>& out, std::string label, std::string value) {
  if (!value.empty()) out.push_back({std::move(label), std::move(value)});
}

void chipFacts(std::string_view lang, const plistx::Dictionary& entry, Storage& s) {
  locales::Messages m = locales::In(lang);
  const plistx::Dictionary* ctl = plistx::Dict(plistx::Get(entry, "Controller Characteristics"));
  std::string firmware = at(ctl, "firmware-version");
  // The controller's firmware-version is used first. The entry's Firmware Revision applies only
  // when that is missing or empty.
  if (firmware.empty()) firmware = at(&entry, "Firmware Revision");
  addNonEmpty(s.Info, m.StorageVendor(), at(ctl, "vendor-name"));
  addNonEmpty(s.Info, m.StorageCellType(), cellType(ctl));
  addNonEmpty(s.Info, m.StorageModel(), at(&entry, "Model Number"));
  addNonEmpty(s.Info, m.StorageChip(), at(ctl, "chip-id"));
  addNonEmpty(s.Info, m.StorageFirmware(), firmware);
  addNonEmpty(s.Info, m.CheckSerial(), at(&entry, "Serial Number"));
  addNonEmpty(s.Info, m.StorageNANDName(), at(ctl, "nand-marketing-name"));
  addNonEmpty(s.Info, m.StorageMSPVersion(), at(ctl, "msp-version"));
  addNonEmpty(s.Info, m.StorageEncryption(), at(ctl, "Encryption Type"));

  // The limit labels stay in English, unlike the localised Info labels above.
  addNonEmpty(s.Limits, "Max Read Bytes", at(&entry, "IOMaximumSegmentByteCountRead"));
  addNonEmpty(s.Limits, "Max Write Bytes", at(&entry, "IOMaximumSegmentByteCountWrite"));
  addNonEmpty(s.Limits, "Max Read Count", at(&entry, "IOMaximumSegmentCountRead"));
  addNonEmpty(s.Limits, "Max Write Count", at(&entry, "IOMaximumSegmentCountWrite"));
  addNonEmpty(s.Limits, "Max Write Swap", at(&entry, "IOMaximumSwapWrite"));
  addNonEmpty(s.Limits, "Min Segment Align Bytes", at(&entry, "IOMinimumSegmentAlignmentByteCount"));
  addNonEmpty(s.Limits, "Min Saturation Bytes", at(&entry, "IOMinimumSaturationByteCount"));
  addNonEmpty(s.Limits, "Preferred IO Size", at(ctl, "Preferred IO Size"));
}

// Whether the installed apps were listed (an empty list included): a full
// collection without an apps error, or any app at all.
bool appListRead(const RawData& raw) { return !raw.Apps.empty() || (raw.inspected() && !raw.AppsErr); }

}  // namespace

int64_t Storage::Other() const {
  // In 128 bits: device figures are untrusted and may be huge or negative.
  __int128 other = static_cast<__int128>(Total) - Free - System - Apps - Photos;
  // For example, Total 100, Free 40, System 30, Apps 20 and Photos 20 gives −10, which is returned
  // as 0. A difference above the int64 range is clamped to its maximum.
  if (other <= 0) return 0;
  return other > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                     : static_cast<int64_t>(other);
}

std::optional<Storage> parseStorage(std::string_view lang, const RawData& raw) {
  view v(raw);
  Storage s;
  s.Total = v.domainNum("com.apple.disk_usage", "TotalDiskCapacity").value_or(0);
  s.Free = v.domainNum("com.apple.disk_usage", "AmountDataAvailable").value_or(0);
  s.System = v.domainNum("com.apple.disk_usage", "TotalSystemCapacity").value_or(0);
  // Both keys come from the factory disk-usage domain and are added with saturation; a missing key
  // adds 0.
  for (const char* key : {"PhotoUsage", "CameraUsage"}) {
    s.Photos = SaturatingAdd(s.Photos, v.domainNum("com.apple.disk_usage.factory", key).value_or(0));
  }
  // An inspected device with no apps still gets HasApps with Apps 0. After a quick read, the apps'
  // usage stays inside Other.
  if (appListRead(raw)) {
    s.HasApps = true;
    for (const services::App& app : raw.Apps) {
      // Only apps of type User count; apps of other types stay inside Other.
      if (app.Type == "User") s.Apps = SaturatingAdd(s.Apps, app.DiskUsage);
    }
  }
  auto storage = raw.Parts.find("storage");
  // Chip facts come only from the "storage" part, and only when it was read.
  if (storage != raw.Parts.end()) chipFacts(lang, storage->second, s);
  // Free, System and Photos alone do not keep the result. It needs a positive total or at least
  // one chip fact or limit.
  if (s.Total > 0 || !s.Info.empty() || !s.Limits.empty()) return s;
  return std::nullopt;
}

}  // namespace inspect
