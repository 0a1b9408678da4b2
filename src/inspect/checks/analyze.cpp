/*
 * Builds one device report from the raw captured data. newAnalysis stores the language, time, UDID
 * and localized collection errors, then reads the identifying values that every check group
 * shares. Analyze runs summary first, because basics reads r.Summary.Marketing. It then runs the
 * check groups in a fixed order, and only afterwards builds the sections, raw dump and manual
 * checks from what those groups added.
 */
#include "inspect/checks/analysis.h"

#include "inspect/collect/error_text.h"

namespace inspect {

analysis::analysis(const RawData& rawData, Time time, std::string language)
    : raw(rawData), v(rawData), m(language), lang(std::move(language)), now(time) {}

analysis newAnalysis(const RawData& raw, Time now, std::string_view lang) {
  analysis a(raw, now, std::string(lang));
  a.r.Lang = a.lang;
  a.r.Time = now;
  a.r.UDID = raw.UDID;
  for (const base::Error& err : raw.Errors) a.r.Errors.push_back(ErrorText(lang, err));
  a.productType = a.v.str("ProductType");
  std::tie(a.model, a.known) = LookupModel(a.productType, lang);
  a.modelNumber = a.v.str("ModelNumber");
  a.regionInfo = a.v.str("RegionInfo");
  std::optional<bool> telephony = a.v.boolean("TelephonyCapability");
  // When TelephonyCapability is missing, the presence of an IMEI decides telephony instead.
  a.telephony = telephony ? *telephony : !a.v.str("InternationalMobileEquipmentIdentity").empty();
  return a;
}

void analysis::summary() {
  Summary& s = r.Summary;
  // The marketing name falls back in order: the model table's name, then the gestalt description,
  // then the bare product type.
  s.Marketing = known ? model.Name : v.gestaltStr("ArtworkDeviceProductDescription");
  if (s.Marketing.empty()) s.Marketing = productType;
  s.DeviceName = v.str("DeviceName");
  s.ProductType = productType;
  s.IOS = Trim(v.str("ProductVersion") + " (" + v.str("BuildVersion") + ")");
  // This catches the case where both ProductVersion and BuildVersion were empty, so that only the
  // parentheses are left.
  if (s.IOS == "()") s.IOS.clear();
  s.ModelNumber = modelNumber + regionInfo;
  s.Serial = v.str("SerialNumber");
  s.IMEI = v.str("InternationalMobileEquipmentIdentity");
  std::optional<int64_t> total = v.domainNum("com.apple.disk_usage", "TotalDiskCapacity");
  if (total && *total > 0) s.Capacity = NominalCapacity(*total);
  auto [device, enclosure] = v.colors();
  s.Color = enclosure.empty() ? device : enclosure;
  // Only a 7-character "#rrggbb" value is kept as hex. Otherwise a name is looked up, and only
  // when an enclosure color was read.
  if (s.Color.starts_with("#") && s.Color.size() == 7) {
    s.ColorHex = s.Color;
  } else if (!enclosure.empty()) {
    s.ColorName = colorName(lang, productType, enclosure, false);
  }
  s.Region = RegionName(regionInfo, lang).value_or(regionInfo);
}

Report Analyze(const RawData& raw, Time now, std::string_view lang, std::string_view captureFile) {
  analysis a = newAnalysis(raw, now, lang);
  a.r.CaptureFile = captureFile;
  a.summary();
  a.basics();
  a.identity();
  a.security();
  a.cellular();
  a.battery();
  a.faceID();
  a.touchID();
  a.factory();
  a.partDates();
  a.other();
  // This must follow battery(), because it reads r.Battery, which battery() sets.
  a.r.Sections = buildSections(a, a.r.Battery);
  a.r.Raw = buildRaw(lang, raw);
  a.r.Manual = manualChecks(lang, a.productType);
  return std::move(a.r);
}

}  // namespace inspect
