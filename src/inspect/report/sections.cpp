// The label/value sections shown under the checks: hardware, identifiers,
// system, cellular and the parts' current serial numbers.
#include <cstdint>
#include <fmt/format.h>

#include "devtable/current.h"
#include "inspect/checks/view.h"
#include "inspect/checks/analysis.h"
#include "inspect/report/format_value.h"
#include "inspect/checks/parts.h"
#include "inspect/report/sections.h"
#include "inspect/report/table_texts.h"

namespace inspect {
namespace {

// The domain that diskFigure reads both disk-usage figures from, total capacity and available
// space.
constexpr const char* kDiskUsage = "com.apple.disk_usage";

// Collects the pairs of one section, keeping only values that are not blank.
class sectionBuilder {
 public:
  // Only the title is set here. A builder whose add calls all got blank values keeps an empty
  // field list, and addTo then drops the whole section.
  explicit sectionBuilder(std::string title) { m_section.Title = std::move(title); }

  void add(std::string label, std::string value) {
    // The trim is only used for this test; a value with surrounding spaces is stored as given. A
    // value that is empty or only spaces adds no row, so no label appears without a value.
    if (Trim(value).empty()) return;
    m_section.Fields.push_back({std::move(label), std::move(value)});
  }

  // Appends the section to out when it holds a field.
  void addTo(std::vector<Section>& out) {
    // This moves the section out of the builder. Each section function therefore calls addTo once,
    // as its last step.
    if (!m_section.Fields.empty()) out.push_back(std::move(m_section));
  }

 private:
  Section m_section;
};

std::string gigabytes(std::string_view lang, int64_t bytes) {
  // Bytes become decimal gigabytes, so 128,000,000,000 bytes passes 128.0 as "gb" to the "valueGB"
  // message. That message decides how many digits are shown.
  return locales::Format(lang, "valueGB", {{"gb", static_cast<double>(bytes) / 1e9}});
}

// A disk-usage figure that was read and is above zero; a missing figure must
// not show as "0.00 GB".
std::optional<int64_t> diskFigure(const view& v, std::string_view key) {
  std::optional<int64_t> n = v.domainNum(kDiskUsage, key);
  // A zero or negative figure is treated the same as one that could not be read.
  if (n && *n > 0) return n;
  return std::nullopt;
}

std::string chipText(const view& v) {
  std::optional<int64_t> chip = v.num("ChipID");
  // A missing, zero or negative ChipID gives an empty text, and add then leaves out the Chip row.
  if (!chip || *chip <= 0) return {};
  // The ID is written as upper-case hex with at least four digits, so 32784 becomes "0x8010",
  // followed by " · " and the platform name.
  return JoinNonEmpty({fmt::format("0x{:04X}", *chip), v.str("HardwarePlatform")}, " · ");
}

std::string storageText(const analysis& a) {
  std::optional<int64_t> total = diskFigure(a.v, "TotalDiskCapacity");
  // Without a usable total capacity, the summary's capacity text is shown alone.
  if (!total) return a.r.Summary.Capacity;
  // Otherwise the decimal-gigabyte figure is attached to the capacity text as a note through
  // WithNote, and the result is trimmed.
  return Trim(a.m.WithNote(a.r.Summary.Capacity, gigabytes(a.lang, *total)));
}

// The regulatory model: the device tree's, else the factory record's, else
// the one lockdown reports.
std::string regulatoryModel(const analysis& a) {
  std::string model = a.v.platformStr({"regulatory-model-number"});
  if (model.empty()) model = a.v.sysText("RMd#");
  // An empty result from one source moves on to the next. When all three are empty the text is
  // empty, and no row is shown.
  if (model.empty()) model = a.v.str("RegulatoryModelNumber");
  return model;
}

void hardwareSection(const analysis& a, std::vector<Section>& out) {
  const Summary& s = a.r.Summary;
  // The table facts are keyed by product type. Processor, cores, screen and release date come from
  // the table rather than from the device.
  const devtable::Model& facts = devtable::ModelOf(s.ProductType);
  auto [device, enclosure] = a.v.colors();

  sectionBuilder b(a.m.SectionHardware());
  b.add(a.m.FieldDeviceName(), s.DeviceName);
  b.add(a.m.FieldModel(), s.Marketing);
  b.add(a.m.FieldModelIdentifier(), s.ProductType);
  b.add(a.m.FieldBoardModel(), a.v.str("HardwareModel"));
  b.add(a.m.FieldChip(), chipText(a.v));
  b.add(a.m.FieldCPUArchitecture(), a.v.str("CPUArchitecture"));
  b.add(a.m.FieldProcessor(), JoinNonEmpty({ChipText(facts.Chip, a.lang), facts.Frequency}, " · "));
  b.add(a.m.FieldCPUCores(), facts.Cores);
  b.add(a.m.FieldScreen(), JoinNonEmpty({ScreenSizeText(facts.ScreenSize, a.lang), facts.Resolution}, " · "));
  b.add(a.m.FieldReleaseDate(), ReleaseDateText(facts.ReleaseDate, a.lang));
  // Device and enclosure colour go through the same colorText; only the final flag tells them
  // apart, true for the device colour.
  b.add(a.m.FieldColor(), colorText(a.lang, s.ProductType, device, true));
  b.add(a.m.FieldEnclosureColor(), colorText(a.lang, s.ProductType, enclosure, false));
  b.add(a.m.FieldRegulatoryModel(), regulatoryModel(a));
  b.add(a.m.CheckStorage(), storageText(a));
  std::optional<int64_t> available = diskFigure(a.v, "AmountDataAvailable");
  // Available space uses the same filter as total capacity, so an unread or zero figure gives an
  // empty value and no row.
  b.add(a.m.FieldAvailable(), available ? gigabytes(a.lang, *available) : std::string());
  b.addTo(out);
}

std::string regionText(const analysis& a) {
  const std::string& name = a.r.Summary.Region;
  // The code is added only when both name and code are known and they differ. For name "X" and
  // code "Y" the result is ValueWithCode("X", "Y"); a code equal to the name is not shown twice.
  if (name.empty() || name == a.regionInfo || a.regionInfo.empty()) return name;
  return a.m.ValueWithCode(name, a.regionInfo);
}

void identifiersSection(const analysis& a, std::vector<Section>& out) {
  const Summary& s = a.r.Summary;
  sectionBuilder b(a.m.CategoryIdentity());
  b.add(a.m.CheckSerial(), s.Serial);
  b.add(a.m.FieldPartNumber(), s.ModelNumber);
  // The unit kind is looked up from a.modelNumber, not from the summary's ModelNumber shown in the
  // row above, and only when it is non-empty.
  b.add(a.m.CheckUnitType(), a.modelNumber.empty() ? std::string() : UnitKindOf(a.modelNumber, a.lang).Label);
  b.add(a.m.CheckRegion(), regionText(a));
  b.add(a.m.FieldManufactured(), a.made());
  b.add("UDID", a.v.str("UniqueDeviceID"));
  // ECIDText gets the raw value, so a non-integer or non-positive ECID shows no row.
  b.add("ECID", ECIDText(a.v.root("UniqueChipID")));
  b.add("IMEI", s.IMEI);
  b.add("IMEI 2", a.v.str("InternationalMobileEquipmentIdentity2"));
  b.add("MEID", a.v.str("MobileEquipmentIdentifier"));
  b.add(a.m.FieldBoardSerial(), a.v.str("MLBSerialNumber"));
  b.add(a.m.FieldWiFiAddress(), a.v.str("WiFiAddress"));
  b.add(a.m.FieldBluetoothAddress(), a.v.str("BluetoothAddress"));
  b.add(a.m.FieldCellularAddress(), a.v.str("EthernetAddress"));
  b.addTo(out);
}

// The value of the last jailbreak check, when the step ran.
std::string jailbreakValue(const analysis& a) {
  // The search runs from the back, so when the step appears more than once the last result wins.
  // No match gives an empty value, which drops the row.
  for (auto it = a.r.Checks.rbegin(); it != a.r.Checks.rend(); ++it) {
    if (it->TitleKey == "checkJailbreak") return it->Value;
  }
  return {};
}

// A device state word in the report's language where it is a known one
// (the JSON's raw groups keep the word as read); any other word as read.
std::string knownWord(const analysis& a, const std::string& word,
                      std::initializer_list<std::pair<std::string_view, const char*>> known) {
  for (const auto& [token, key] : known) {
    // Matching is exact and case-sensitive. Any other word, including an empty one, is returned
    // unchanged; an empty word is then dropped by add.
    if (word == token) return locales::Format(a.lang, key);
  }
  return word;
}

std::string activationText(const analysis& a) {
  return knownWord(a, a.v.str("ActivationState"), {{"Activated", "activationActivated"},
                                                   {"Unactivated", "activationUnactivated"},
                                                   {"FactoryActivated", "activationFactory"}});
}

void systemSection(const analysis& a, std::vector<Section>& out) {
  sectionBuilder b(a.m.SectionSystem());
  b.add(a.m.FieldIOSVersion(), a.r.Summary.IOS);
  b.add(a.m.FieldBasebandVersion(), a.v.str("BasebandVersion"));
  b.add(a.m.FieldIBootVersion(), a.v.str("FirmwareVersion"));
  b.add(a.m.CheckActivation(), activationText(a));
  b.add(a.m.CheckJailbreak(), jailbreakValue(a));
  b.add(a.m.FieldPasscode(), yesNo(a.lang, a.v.boolean("PasswordProtected")));
  b.add(a.m.FieldEncryptedBackups(), yesNo(a.lang, a.v.domainBool("com.apple.mobile.backup", "WillEncrypt")));
  b.add(a.m.FieldLanguage(), a.v.domainStr("com.apple.international", "Language"));
  b.add(a.m.FieldLocale(), a.v.domainStr("com.apple.international", "Locale"));
  b.add(a.m.FieldTimeZone(), a.v.str("TimeZone"));
  b.addTo(out);
}

std::string withoutPrefix(std::string s, std::string_view prefix) {
  // Only a leading prefix is removed: "kCTSIMSupportSIMStatusReady" becomes "Ready", which
  // knownWord then translates. A value without the prefix passes through unchanged.
  if (s.starts_with(prefix)) s.erase(0, prefix.size());
  return s;
}

void cellularSection(const analysis& a, std::vector<Section>& out) {
  sectionBuilder b(a.m.CategoryCellular());
  b.add(a.m.FieldCallCapability(), yesNo(a.lang, a.v.boolean("TelephonyCapability")));
  b.add(a.m.FieldBasebandStatus(), knownWord(a, a.v.str("BasebandStatus"),
                                             {{"BBInfoAvailable", "basebandInfoAvailable"},
                                              {"NoTelephonyCapabilty", "basebandNoTelephony"}}));
  b.add(a.m.FieldBasebandSerial(), BasebandSerialText(a.v.root("BasebandSerialNumber")));
  b.add(a.m.FieldSIMStatus(), knownWord(a, withoutPrefix(a.v.str("SIMStatus"), "kCTSIMSupportSIMStatus"),
                                        {{"Ready", "simReady"},
                                         {"NotInserted", "simNotInserted"},
                                         {"PINLocked", "simPINLocked"},
                                         {"OperatorLocked", "simOperatorLocked"}}));
  b.add(a.m.FieldSIMTray(), knownWord(a, withoutPrefix(a.v.str("SIMTrayStatus"), "kCTSIMSupportSIMTray"),
                                      {{"InsertedNoSIM", "simTrayNoSIM"}, {"InsertedWithSIM", "simTrayWithSIM"}}));
  b.addTo(out);
}

}  // namespace

std::string ECIDText(const plistx::Value* v) {
  if (!v || !v->IsInteger()) return {};
  uint64_t ecid = 0;
  // A signed integer counts only above zero; zero or a negative value gives an empty text.
  if (v->IsSignedInteger()) {
    int64_t n = plistx::Int(*v);
    if (n <= 0) return {};
    ecid = static_cast<uint64_t>(n);
  } else {
    // An unsigned value is read through the same Int call and cast to 64 unsigned bits.
    ecid = static_cast<uint64_t>(plistx::Int(*v));
  }
  // A zero value gives an empty text; any other value is bare upper-case hex, so 4660 becomes
  // "1234".
  return ecid == 0 ? std::string() : fmt::format("{:X}", ecid);
}

std::string BasebandSerialText(const plistx::Value* v) {
  // Only a data value is written as hex of its bytes. Any other type, and a null pointer, goes to
  // FormatValue.
  if (v && v->IsData()) return Hex(*v->AsData());
  return FormatValue(v);
}

std::vector<Section> buildSections(const analysis& a, const std::optional<Battery>& battery) {
  std::vector<Section> out;
  hardwareSection(a, out);
  identifiersSection(a, out);
  systemSection(a, out);
  cellularSection(a, out);
  // The order is fixed: hardware, identifiers, system, cellular, then parts. The parts section is
  // added only after a raw inspection, and only when partsSection reports that it has something to
  // show.
  if (a.raw.inspected()) {
    auto [parts, any] = partsSection(a.lang, a.raw, battery, a.r.Summary.ProductType);
    if (any) out.push_back(std::move(parts));
  }
  return out;
}

}  // namespace inspect
