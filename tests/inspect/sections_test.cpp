// The report's display sections, its raw groups, and the identifiers the
// window hides, from small hand-made raw data.
#include <gtest/gtest.h>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "inspect/text/time_text.h"

namespace inspect {
namespace {

using plistx::Value;

// Fixture for the section tests: one hand-made lockdown record with its domains, read against the
// builtin device table at a fixed time, so that each expected text comes out the same on every
// run.
class SectionsTest : public ::testing::Test {
 protected:
  // The device table is global and is set once for the whole suite. The Hardware facts such as
  // Processor, Screen, Released and the colour names come from the builtin table's entry for the
  // record's ProductType.
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }

  // Each test starts from this full record and changes only what it checks. The PasswordProtected
  // string and the blank second IMEI are included so that they get dropped.
  void SetUp() override {
    m_raw.UDID = "00008030-001A2B3C4D5E";
    m_raw.Root = plistx::Dictionary{
        {"DeviceName", Value("Anna's iPhone")},
        {"ProductType", Value("iPhone10,3")},
        {"HardwareModel", Value("D22AP")},
        {"ChipID", Value(int64_t{0x8015})},
        {"HardwarePlatform", Value("t8015")},
        {"CPUArchitecture", Value("arm64")},
        {"UniqueChipID", Value(uint64_t{0x1A2B3C4D5E})},
        {"UniqueDeviceID", Value("00008030-001A2B3C4D5E")},
        {"SerialNumber", Value("F17VN0ABJCLJ")},
        {"InternationalMobileEquipmentIdentity", Value("356728080000000")},
        {"InternationalMobileEquipmentIdentity2", Value("  ")},
        {"MobileEquipmentIdentifier", Value("35672808000000")},
        {"MLBSerialNumber", Value("C0273070ABCDEFG")},
        {"WiFiAddress", Value("a4:83:e7:01:02:03")},
        {"BluetoothAddress", Value("a4:83:e7:01:02:04")},
        {"EthernetAddress", Value("a4:83:e7:01:02:05")},
        {"BasebandSerialNumber", Value(plistx::Data{0x1d, 0x00, 0xab, 0x7f})},
        {"ModelNumber", Value("MQAC2")},
        {"RegionInfo", Value("CH/A")},
        {"ProductVersion", Value("16.7.10")},
        {"BuildVersion", Value("20H350")},
        {"ActivationState", Value("Activated")},
        {"PasswordProtected", Value("true")},  // not a boolean: dropped
        {"TelephonyCapability", Value(true)},
        {"SIMStatus", Value("kCTSIMSupportSIMStatusReady")},
        {"SIMTrayStatus", Value("kCTSIMSupportSIMTrayInsertedSIM")},
        {"DeviceColor", Value("1")},
        {"DeviceEnclosureColor", Value("1")},
        {"TimeZone", Value("Europe/Istanbul")},
    };
    // A total of 63,968,497,664 bytes shows as "64 GB (63.97 GB)": the rounded size, then the
    // bytes divided by 10^9 to two decimals. No AmountDataAvailable is given, so no Available
    // field appears.
    m_raw.Domains["com.apple.disk_usage"] = plistx::Dictionary{{"TotalDiskCapacity", Value(int64_t{63'968'497'664})}};
    m_raw.Domains["com.apple.mobile.backup"] = plistx::Dictionary{{"WillEncrypt", Value(false)}};
    m_raw.Domains["com.apple.international"] =
        plistx::Dictionary{{"Language", Value("de")}, {"Locale", Value("de_CH")}};
  }

  // Builds the sections as the report does: a new English analysis, then its summary step, then
  // buildSections. No security or jailbreak step runs, so fields fed by those steps stay absent.
  std::vector<Section> sections() {
    analysis a = newAnalysis(m_raw, m_now, "en");
    a.summary();
    return buildSections(a, std::nullopt);
  }

  // Returns a pointer into all, so it is valid only while that vector lives. Callers that pass a
  // temporary use the result within the same full expression.
  static const Section* find(const std::vector<Section>& all, std::string_view title) {
    for (const Section& s : all) {
      if (s.Title == title) return &s;
    }
    return nullptr;
  }

  // The two sentinels keep a missing section apart from a missing field. A null section arrives
  // here when find found no section with that title.
  static std::string valueOf(const Section* s, std::string_view label) {
    if (!s) return "(no section)";
    for (const Field& f : s->Fields) {
      if (f.Label == label) return f.Value;
    }
    return "(none)";
  }

  RawData m_raw;
  // A fixed moment, so nothing in the sections depends on the clock. The dereference assumes
  // TimeFromPlist succeeds for this value.
  Time m_now = *TimeFromPlist(762530709);
};

TEST_F(SectionsTest, HardwareAndItsDeviceTableFacts) {
  std::vector<Section> all = sections();
  // Exactly four sections, in this order. There is no parts section because AFC2 is unset.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].Title, "Hardware");
  EXPECT_EQ(all[1].Title, "Identifiers");
  EXPECT_EQ(all[2].Title, "System");
  EXPECT_EQ(all[3].Title, "Cellular");

  std::vector<std::string> labels;
  for (const Field& f : all[0].Fields) labels.push_back(f.Label);
  // The full Hardware label list in order. Available and Regulatory model are absent because the
  // record has no free space and no regulatory model number.
  EXPECT_EQ(labels, (std::vector<std::string>{"Device name", "Model", "Model identifier", "Board model", "Chip",
                                              "CPU architecture", "Processor", "CPU cores", "Screen", "Released",
                                              "Front color", "Back color", "Storage"}));
  const Section* hw = &all[0];
  // The chip id is shown in hex with a 0x prefix and joined to HardwarePlatform with a middle dot.
  EXPECT_EQ(valueOf(hw, "Chip"), "0x8015 · t8015");
  EXPECT_EQ(valueOf(hw, "Processor"), "A11 Hexa · 2.45GHz");
  EXPECT_EQ(valueOf(hw, "CPU cores"), "6");
  EXPECT_EQ(valueOf(hw, "Screen"), "5.8 inches · 1125 x 2436");
  EXPECT_EQ(valueOf(hw, "Released"), "9/12/2017");
  EXPECT_EQ(valueOf(hw, "Front color"), "Black (code 1)");
  EXPECT_EQ(valueOf(hw, "Back color"), "Space Gray (code 1)");
  EXPECT_EQ(valueOf(hw, "Storage"), "64 GB (63.97 GB)");
}

TEST_F(SectionsTest, FiguresThatWereNotReadAreLeftOut) {
  // No ECID, no available space, a total of 0 and a chip id that is text.
  m_raw.Root.erase("UniqueChipID");
  // A chip id given as text does not count as read, and the whole Chip field goes, even though
  // HardwarePlatform is still present.
  m_raw.Root["ChipID"] = Value("0x8015");
  // A zero total and a zero available amount are treated as not read. Both fields are left out
  // rather than shown as 0 GB.
  m_raw.Domains["com.apple.disk_usage"] =
      plistx::Dictionary{{"TotalDiskCapacity", Value(int64_t{0})}, {"AmountDataAvailable", Value(int64_t{0})}};
  std::vector<Section> all = sections();
  EXPECT_EQ(valueOf(find(all, "Hardware"), "Storage"), "(none)");
  EXPECT_EQ(valueOf(find(all, "Hardware"), "Available"), "(none)");
  EXPECT_EQ(valueOf(find(all, "Hardware"), "Chip"), "(none)");
  EXPECT_EQ(valueOf(find(all, "Identifiers"), "ECID"), "(none)");

  // Only the available amount changes and the total stays 0. Available appears on its own,
  // 12,500,000,000 bytes over 10^9 giving "12.50 GB", while Storage stays absent.
  m_raw.Domains["com.apple.disk_usage"]["AmountDataAvailable"] = Value(int64_t{12'500'000'000});
  EXPECT_EQ(valueOf(find(sections(), "Hardware"), "Available"), "12.50 GB");
}

TEST_F(SectionsTest, IdentifiersSystemAndCellular) {
  std::vector<Section> all = sections();
  const Section* ids = find(all, "Identifiers");
  EXPECT_EQ(valueOf(ids, "Serial number"), "F17VN0ABJCLJ");
  // The part number is ModelNumber and RegionInfo run together: "MQAC2" followed by "CH/A".
  EXPECT_EQ(valueOf(ids, "Model (part number)"), "MQAC2CH/A");
  // Unit type and sales region are compared with the library's own lookups, so the test holds
  // whatever those tables contain. The region shows its name with the code in brackets, unless the
  // lookup gives nothing or gives back the code itself.
  EXPECT_EQ(valueOf(ids, "Unit type"), UnitKindOf("MQAC2", "en").Label);
  std::string region = RegionName("CH/A", "en").value_or("CH/A");
  EXPECT_EQ(valueOf(ids, "Sales region"), region == "CH/A" ? region : region + " (CH/A)");
  EXPECT_EQ(valueOf(ids, "UDID"), "00008030-001A2B3C4D5E");
  // ECID is the UniqueChipID integer in upper-case hex, with no prefix.
  EXPECT_EQ(valueOf(ids, "ECID"), "1A2B3C4D5E");
  EXPECT_EQ(valueOf(ids, "IMEI"), "356728080000000");
  EXPECT_EQ(valueOf(ids, "IMEI 2"), "(none)");  // white space alone is dropped
  EXPECT_EQ(valueOf(ids, "MEID"), "35672808000000");
  EXPECT_EQ(valueOf(ids, "Logic board serial"), "C0273070ABCDEFG");
  // The cellular address is taken from EthernetAddress, not from the Wi-Fi or Bluetooth address.
  EXPECT_EQ(valueOf(ids, "Cellular address"), "a4:83:e7:01:02:05");

  const Section* sys = find(all, "System");
  // ProductVersion, followed by BuildVersion in brackets.
  EXPECT_EQ(valueOf(sys, "iOS version"), "16.7.10 (20H350)");
  EXPECT_EQ(valueOf(sys, "Activation"), "Activated");
  EXPECT_EQ(valueOf(sys, "Jailbreak"), "(none)");  // the jailbreak step did not run
  EXPECT_EQ(valueOf(sys, "Passcode"), "(none)");
  // WillEncrypt is read from the backup domain; false gives "No".
  EXPECT_EQ(valueOf(sys, "Encrypted backups"), "No");
  EXPECT_EQ(valueOf(sys, "Language"), "de");
  EXPECT_EQ(valueOf(sys, "Region"), "de_CH");
  EXPECT_EQ(valueOf(sys, "Time zone"), "Europe/Istanbul");

  const Section* cell = find(all, "Cellular");
  EXPECT_EQ(valueOf(cell, "Calls"), "Yes");
  // Data bytes are shown as lower-case hex, two digits per byte, the zero byte included.
  EXPECT_EQ(valueOf(cell, "Baseband serial number"), "1d00ab7f");
  // The kCTSIMSupport prefixes of the SIM words are not shown.
  EXPECT_EQ(valueOf(cell, "SIM status"), "Ready");
  EXPECT_EQ(valueOf(cell, "SIM tray"), "InsertedSIM");
}

// The phone's state words and the device table's texts in the form of the
// report's language (the raw words stay in the raw groups); the regulatory
// model from lockdown when neither the device tree nor SysCfg has it.
TEST_F(SectionsTest, StateWordsAndTableTextsInTheReportLanguage) {
  // These values send the state words through translation; the expected texts for each language
  // follow.
  m_raw.Root["RegulatoryModelNumber"] = Value("A1865");
  m_raw.Root["ActivationState"] = Value("Unactivated");
  m_raw.Root["BasebandStatus"] = Value("BBInfoAvailable");
  m_raw.Root["SIMStatus"] = Value("kCTSIMSupportSIMStatusNotInserted");
  m_raw.Root["SIMTrayStatus"] = Value("kCTSIMSupportSIMTrayInsertedNoSIM");
  // For one language: the three section titles to search, and the label and value pairs expected
  // in them. For zh-Hans only Hardware facts are checked.
  struct Want {
    const char* lang;
    const char* hardware;
    const char* system;
    const char* cellular;
    std::vector<std::pair<const char*, std::string>> fields;
  } const wants[] = {
      {"en", "Hardware", "System", "Cellular",
       {{"Released", "9/12/2017"}, {"Screen", "5.8 inches · 1125 x 2436"}, {"Processor", "A11 Hexa · 2.45GHz"},
        {"Front color", "Black (code 1)"}, {"Regulatory model", "A1865"}, {"Activation", "Not activated"},
        {"Baseband status", "Information available"}, {"SIM status", "No SIM"}, {"SIM tray", "Tray in, no SIM"}}},
      {"de", "Hardware", "System", "Mobilfunk",
       {{"Erschienen", "12.09.2017"}, {"Bildschirm", "5,8 Zoll · 1125 x 2436"},
        {"Prozessor", "A11 Sechskern · 2.45GHz"}, {"Farbe vorne", "Schwarz (Code 1)"},
        {"Farbe hinten", "Space Grau (Code 1)"}, {"Aktivierung", "Nicht aktiviert"},
        {"Baseband-Status", "Informationen verfügbar"}, {"SIM-Status", "Keine SIM"},
        {"SIM-Fach", "Fach eingesetzt, keine SIM"}}},
      {"zh-Hans", "硬件", "系统", "蜂窝网络",
       {{"发布日期", "2017年9月12日"}, {"屏幕", "5.8 英寸 · 1125 x 2436"}, {"处理器", "A11 六核 · 2.45GHz"}}},
  };
  // Each language gets its own analysis over the same raw data. SCOPED_TRACE names the language in
  // any failure.
  for (const Want& want : wants) {
    SCOPED_TRACE(want.lang);
    analysis a = newAnalysis(m_raw, m_now, want.lang);
    a.summary();
    const std::vector<Section> all = buildSections(a, std::nullopt);
    for (const auto& [label, value] : want.fields) {
      std::string found = "(none)";
      // A label is looked for in all three sections, because a translated label does not say which
      // section holds it. A later hit replaces an earlier one.
      for (const char* title : {want.hardware, want.system, want.cellular}) {
        if (std::string v = valueOf(find(all, title), label); v != "(none)" && v != "(no section)") found = v;
      }
      // In German the screen size takes a decimal comma while the clock speed keeps its point, as
      // the expected texts show.
      EXPECT_EQ(found, value) << label;
    }
  }
}

TEST_F(SectionsTest, JailbreakValueAndSectionsWithoutValues) {
  analysis a = newAnalysis(m_raw, m_now, "en");
  a.summary();
  // Two checks with the same TitleKey are added. The System section's Jailbreak field shows the
  // one added last, "last".
  a.add({.Category = "Security", .Title = "Jailbreak", .Value = "first", .TitleKey = "checkJailbreak"});
  a.add({.Category = "Security", .Title = "Jailbreak", .Value = "last", .TitleKey = "checkJailbreak"});
  EXPECT_EQ(valueOf(find(buildSections(a, std::nullopt), "System"), "Jailbreak"), "last");

  // With no raw data at all, buildSections returns no sections, rather than sections with empty
  // fields.
  RawData empty;
  analysis none = newAnalysis(empty, m_now, "en");
  none.summary();
  EXPECT_TRUE(buildSections(none, std::nullopt).empty());
}

TEST_F(SectionsTest, PartsSectionOnlyAfterAFullInspection) {
  // Part data alone is not enough: while AFC2 is unset, the parts section is left out.
  m_raw.Parts["storage"] = plistx::Dictionary{{"Serial Number", Value("NAND123")}};
  EXPECT_EQ(find(sections(), "Part serial numbers (current)"), nullptr);
  // Once AFC2 has a value, false here, the parts section is added as the fifth and last.
  m_raw.AFC2 = false;
  std::vector<Section> all = sections();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4].Title, "Part serial numbers (current)");
}

// Builds one raw group per non-empty source and checks their order and texts. The empty
// com.apple.empty domain and the empty PlatformReg yield no group.
TEST(BuildRaw, GroupsInOrderWithTheirTexts) {
  RawData raw;
  raw.Root = plistx::Dictionary{{"b", Value(int64_t{2})}, {"a", Value(true)}};
  raw.Domains["com.apple.z"] = plistx::Dictionary{{"k", Value("z")}};
  raw.Domains["com.apple.disk_usage"] = plistx::Dictionary{{"k", Value("d")}};
  raw.Domains["com.apple.empty"] = plistx::Dictionary{};
  raw.BatteryReg = plistx::Dictionary{{"CycleCount", Value(int64_t{5})}};
  raw.PlatformReg = plistx::Dictionary{};
  raw.Gestalt = plistx::Dictionary{{"g", Value(1.5)}};
  raw.SysCfg = syscfg::Entries{{"SrNm", {'F', '1', '7', 0}}, {"CLHS", {0, 1, 0xff}}};
  raw.DiagAll = plistx::Dictionary{{"GasGauge", Value(plistx::Dictionary{{"x", Value(int64_t{1})}})}};
  raw.Parts["storage"] = plistx::Dictionary{{"s", Value("1")}};
  raw.Parts["camera"] = plistx::Dictionary{{"c", Value("2")}};
  services::AnalyticsBattery log;
  log.File = "/Analytics/log.ips.ca.synced";
  log.Date = *TimeFromPlist(747662400);
  log.Values = {{"MaximumCapacityPercent", 91}, {"CycleCount", 300}};
  raw.Analytics = log;
  services::AnalyticsScan scan;
  scan.MoveErr = "mover: time-out";
  scan.Listing["/"] = {"Analytics", "Retired"};
  scan.Total["/"] = 250;
  scan.Read = {"a.ips", "b.ips"};
  raw.AnalyticsScan = scan;
  services::MCInfo mc;
  mc.Cloud = plistx::Dictionary{{"IsSupervised", Value(false)}};
  mc.RawProfiles = plistx::Dictionary{{"Status", Value("Acknowledged")}};
  raw.MC = mc;

  std::vector<RawGroup> groups = buildRaw("en", raw);
  std::vector<std::string> names;
  for (const RawGroup& g : groups) names.push_back(g.Source);
  // Lockdown comes first, then domains by name, then the battery registry, Gestalt, SysCfg and
  // diagnostics. After those come the parts by name (camera before storage), the two Analytics
  // groups and the two MCInstall groups. The indices used below depend on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"lockdown", "com.apple.disk_usage", "com.apple.z", "IORegistry · battery",
                                             "MobileGestalt", "SysCfg", "diagnostics · All",
                                             "IORegistry · part · camera", "IORegistry · part · storage",
                                             "Analytics log · battery", "Analytics log · search",
                                             "MCInstall · cloud configuration", "MCInstall · profiles"}));
  // Items are sorted by key, so "a" comes before "b". Booleans print as true and integers in
  // decimal.
  EXPECT_EQ(groups[0].Items, (std::vector<Field>{{"a", "true"}, {"b", "2"}}));
  // Here SrNm, printable bytes ending in a zero byte, shows as the text "F17" without the zero.
  // CLHS shows its bytes as hex, "0001ff".
  EXPECT_EQ(groups[5].Items, (std::vector<Field>{{"CLHS", "0001ff"}, {"SrNm", "F17"}}));
  // A nested dictionary prints inline, in braces, as key: value.
  EXPECT_EQ(groups[6].Items, (std::vector<Field>{{"GasGauge", "{x: 1}"}}));
  // The log's date and file come first under bracketed labels. Each value follows with a
  // last_value_ prefix, sorted by key.
  EXPECT_EQ(groups[9].Items, (std::vector<Field>{{"(date)", "2024-09-10T12:00:00Z"},
                                                 {"(file)", "/Analytics/log.ips.ca.synced"},
                                                 {"last_value_CycleCount", "300"},
                                                 {"last_value_MaximumCapacityPercent", "91"}}));
  // The scan gives the mover's error, then each listed directory with its entry count and names,
  // then the files read, joined with commas.
  EXPECT_EQ(groups[10].Items, (std::vector<Field>{{"(crashreportmover)", "mover: time-out"},
                                                  {"directory /", "250 entries: Analytics, Retired"},
                                                  {"read", "a.ips, b.ips"}}));

  // With an analytics error set as well, the group keeps the mover line first and puts a
  // "(result)" item second.
  raw.AnalyticsErr = base::Error("no logs");
  groups = buildRaw("en", raw);
  EXPECT_EQ(groups[10].Items.front(), (Field{"(crashreportmover)", "mover: time-out"}));
  EXPECT_EQ(groups[10].Items[1].Label, "(result)");

  // An empty RawData yields no groups.
  EXPECT_TRUE(buildRaw("en", RawData{}).empty());
}

// Identifiers gathers the identifier values the report shows, each once, in a fixed order. The
// order is UDID, then the summary's serial and IMEI, then lockdown identifier keys in key order,
// then identifier fields of the sections, then flagged check values.
TEST(Identifiers, EveryFormShownOnceInOrder) {
  Report r;
  r.Lang = "en";
  r.UDID = "UDID-1";
  r.Summary.Serial = "SERIAL";
  r.Summary.IMEI = "IMEI-1";
  // Only the lockdown group counts, so the SerialNumber in com.apple.other is not taken.
  // DeviceName is not an identifier key, the empty WiFiAddress adds nothing, and SERIAL and UDID-1
  // repeat values already taken.
  r.Raw = {{"com.apple.other", {{"SerialNumber", "not-lockdown"}}},
           {"lockdown",
            {{"BasebandSerialNumber", "\x1d"},
             {"DeviceName", "not an identifier"},
             {"MobileEquipmentIdentifier", "MEID-1"},
             {"SerialNumber", "SERIAL"},
             {"UniqueChipID", "112394521950"},
             {"UniqueDeviceID", "UDID-1"},
             {"WiFiAddress", ""}}}};
  // Section fields count only under identifier labels. ECID and the baseband serial are taken; the
  // Hardware "Serial number" and the sales region are not.
  r.Sections = {{"Hardware", "", {{"Serial number", "hardware-not-collected"}}},
                {"Identifiers", "", {{"ECID", "1A2B3C4D5E"}, {"Sales region", "China"}}},
                {"Cellular", "", {{"Baseband serial number", "1d00ab7f"}}}};
  // The third member of each check value decides whether it counts: FACTORY and READ-ID are taken,
  // READ-NOT-ID is not.
  Check c;
  c.Factory = {"FACTORY", "", true};
  c.Read = {"READ-NOT-ID", "", false};
  Check d;
  d.Read = {"READ-ID", "", true};
  r.Checks = {c, d};

  // "112394521950" is the decimal form of 0x1A2B3C4D5E, which the ECID field shows as hex. Both
  // forms are listed.
  EXPECT_EQ(r.Identifiers(), (std::vector<std::string>{"UDID-1", "SERIAL", "IMEI-1", "\x1d", "MEID-1", "112394521950",
                                                       "1A2B3C4D5E", "1d00ab7f", "FACTORY", "READ-ID"}));
}

TEST(Identifiers, FromAnAnalysedReport) {
  // This is a plain test outside the fixture, so it sets the device table itself.
  devtable::SetCurrent(devtable::Builtin());
  RawData raw;
  raw.UDID = "00008030-001A2B3C4D5E";
  raw.Root = plistx::Dictionary{{"UniqueChipID", Value(uint64_t{0x1A2B3C4D5E})},
                                {"MobileEquipmentIdentifier", Value("35672808000000")},
                                {"BasebandSerialNumber", Value(plistx::Data(30, 0xab))}};
  // A German analysis with a default Time. Sections and raw groups are stored in the report,
  // because Identifiers reads both.
  analysis a = newAnalysis(raw, Time{}, "de");
  a.summary();
  a.r.Sections = buildSections(a, std::nullopt);
  a.r.Raw = buildRaw("de", raw);
  std::vector<std::string> ids = a.r.Identifiers();
  // Every identifier value the report shows is hidden, in every form.
  for (const Section& s : a.r.Sections) {
    for (const Field& f : s.Fields) {
      // No section value may be missing from the list, whatever its label is in this language.
      EXPECT_NE(std::find(ids.begin(), ids.end(), f.Value), ids.end()) << f.Label << " " << f.Value;
    }
  }
  // The raw lockdown group holds the ECID in decimal, and that form is listed too.
  EXPECT_NE(std::find(ids.begin(), ids.end(), "112394521950"), ids.end());
}

}  // namespace
}  // namespace inspect
