// The device overview: the analysis frame's headline and sections, the key
// facts, battery, storage and iCloud, without any grading.
#include "inspect/overview/overview.h"

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

constexpr const char* kDiskUsage = "com.apple.disk_usage";

std::string activationText(const analysis& a) {
  std::string state = a.v.str("ActivationState");
  if (state == "Activated") return a.m.ActivationActivated();
  if (state == "Unactivated") return a.m.ActivationUnactivated();
  if (state == "FactoryActivated") return a.m.ActivationFactory();
  // An unrecognised state is shown exactly as read, so the value stays visible; an empty state
  // gives an empty value.
  return state;
}

std::string activationLockText(const analysis& a) {
  analysis::FindMy state = a.findMyState();
  // An unknown Find My state leaves the value empty while the field stays listed. A known off
  // state uses the general off text.
  if (!state.known) return {};
  return state.on ? a.m.FindMyOn() : a.m.ValueOff();
}

std::vector<Field> keyFacts(const analysis& a) {
  const Summary& s = a.r.Summary;
  // The order of this list is the order of Overview::Fields. The IMEI labels are fixed text, not
  // localised, and the second IMEI is read straight from the view.
  return {{a.m.FieldIOSVersion(), s.IOS},
          {a.m.CheckSerial(), s.Serial},
          {"IMEI", s.IMEI},
          {"IMEI 2", a.v.str("InternationalMobileEquipmentIdentity2")},
          {a.m.FieldModelIdentifier(), s.ProductType},
          {a.m.FieldPartNumber(), s.ModelNumber},
          {a.m.CheckRegion(), s.Region},
          {a.m.CheckActivation(), activationText(a)},
          {a.m.CheckFindMy(), activationLockText(a)},
          {a.m.FieldManufactured(), a.made()}};
}

}  // namespace

Overview Describe(const RawData& raw, Time now, std::string_view lang) {
  analysis a = newAnalysis(raw, now, lang);
  // summary runs before the serial number is decoded below, since the decoding reads
  // a.r.Summary.Serial.
  a.summary();
  // The device's own date keeps the battery cell's date in the right decade.
  a.mfg = DecodeSerial(a.r.Summary.Serial, a.known ? a.model.Year : 0, now);
  // Jailbreak results are computed only for a full collection (RawData::inspected). A quick read
  // gets none.
  if (raw.inspected()) a.jailbreak();

  Overview o;
  o.Lang = a.lang;
  o.Summary = a.r.Summary;
  o.Battery = parseBattery(raw);
  // The battery is identified against the manufacture date derived from the serial number above.
  if (o.Battery) o.Battery->identify(lang, now, a.deviceMade());
  o.Sections = buildSections(a, o.Battery);
  // Missing disk figures become 0, which means not read. They are set even when the Storage
  // breakdown below is absent.
  o.StorageTotal = a.v.domainNum(kDiskUsage, "TotalDiskCapacity").value_or(0);
  o.StorageFree = a.v.domainNum(kDiskUsage, "AmountDataAvailable").value_or(0);
  o.Storage = parseStorage(lang, raw);
  o.ICloud = parseICloud(lang, raw);
  o.Fields = keyFacts(a);
  return o;
}

}  // namespace inspect
