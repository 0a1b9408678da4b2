// The device overview: its ten key facts, the storage breakdown, the
// storage chip's facts and the iCloud state.
#include <gtest/gtest.h>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/overview/overview.h"
#include "inspect/text/time_text.h"

namespace inspect {
namespace {

using plistx::Value;

// Decimal gigabytes (10^9 bytes), matching the byte counts written into the simulated domains.
constexpr int64_t kGB = 1'000'000'000;

// Builds RawData holding only the disk usage domain and the factory domain. The factory domain
// gives 4 GB of photos and 1 GB of camera use, which parseStorage adds to the 5 GB Photos figure.
// The camera value is stored as a 32-bit integer, so that width is read as well.
RawData diskUsage(int64_t total, int64_t free, int64_t system) {
  RawData raw;
  raw.Domains["com.apple.disk_usage"] = plistx::Dictionary{{"TotalDiskCapacity", Value(total)},
                                                           {"AmountDataAvailable", Value(free)},
                                                           {"TotalSystemCapacity", Value(system)}};
  raw.Domains["com.apple.disk_usage.factory"] = plistx::Dictionary{{"PhotoUsage", Value(4 * kGB)},
                                                                   {"CameraUsage", Value(int32_t{1'000'000'000})}};
  return raw;
}

// A listed app with just the fields the storage breakdown reads: its type and its disk usage.
services::App app(std::string type, int64_t bytes) {
  services::App a;
  a.Type = std::move(type);
  a.DiskUsage = bytes;
  return a;
}

TEST(Storage, BreakdownWithAndWithoutTheAppList) {
  // 128 GB total, 100 GB free and 10 GB system with 5 GB photos and no apps leaves Other at 128 −
  // 100 − 10 − 5 = 13 GB.
  RawData raw = diskUsage(128 * kGB, 100 * kGB, 10 * kGB);
  std::optional<Storage> s = parseStorage("en", raw);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Photos, 5 * kGB);
  EXPECT_FALSE(s->HasApps);
  EXPECT_EQ(s->Apps, 0);
  EXPECT_EQ(s->Other(), 13 * kGB);

  // Only the "User" apps count: 2 + 1 = 3 GB, while the 7 GB "System" app is left out, so Other
  // falls from 13 to 10 GB.
  raw.Apps = {app("User", 2 * kGB), app("System", 7 * kGB), app("User", 1 * kGB)};
  s = parseStorage("en", raw);
  EXPECT_TRUE(s->HasApps);
  EXPECT_EQ(s->Apps, 3 * kGB);
  EXPECT_EQ(s->Other(), 10 * kGB);

  // A full collection that listed no app at all still read the list.
  RawData none = diskUsage(128 * kGB, 100 * kGB, 10 * kGB);
  // A cleared AFC2 marks a full collection, and that alone sets HasApps, even with an empty app
  // list.
  none.AFC2 = false;
  EXPECT_TRUE(parseStorage("en", none)->HasApps);
  // An error while reading the app list clears HasApps again.
  none.AppsErr = base::Error("installation_proxy: time-out");
  EXPECT_FALSE(parseStorage("en", none)->HasApps);
}

TEST(Storage, OtherNeverBelowZeroNorOverflowing) {
  // 128 − 127 − 10 − 5 = −14 GB, which Other clamps to 0.
  EXPECT_EQ(parseStorage("en", diskUsage(128 * kGB, 127 * kGB, 10 * kGB))->Other(), 0);
  Storage s;
  // max − min overflows int64; Other returns the top of the range instead of wrapping.
  s.Total = std::numeric_limits<int64_t>::max();
  s.Free = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(s.Other(), std::numeric_limits<int64_t>::max());
  s.Free = 0;
  s.System = std::numeric_limits<int64_t>::min();
  s.Apps = std::numeric_limits<int64_t>::max();  // max − min − max: still above the range
  EXPECT_EQ(s.Other(), std::numeric_limits<int64_t>::max());
  // Empty RawData yields no Storage at all.
  EXPECT_FALSE(parseStorage("en", RawData{}).has_value());
}

TEST(Storage, ChipFactsAndLimits) {
  RawData raw;
  raw.Parts["storage"] = plistx::Dictionary{
      {"Model Number", Value("APPLE SSD AP0128M")},
      {"Firmware Revision", Value("1.0")},
      {"Serial Number", Value(plistx::Data{'N', 'A', 'N', 'D', '1', 0})},
      {"IOMaximumSegmentByteCountRead", Value(int64_t{1048576})},
      {"IOMinimumSaturationByteCount", Value(plistx::Data{0x00, 0x01})},  // not text: left out
      {"Controller Characteristics",
       Value(plistx::Dictionary{{"vendor-name", Value(plistx::Data{'T', 'o', 's', 'h', 'i', 'b', 'a', 0})},
                                {"cell-type", Value(int64_t{3})},
                                {"chip-id", Value(plistx::Data{0xff, 0xfe})},
                                {"msp-version", Value("  4.2  ")},
                                {"Preferred IO Size", Value(int64_t{65536})}})},
  };
  // The storage chip facts alone are enough for a Storage, with Total left at 0 because there is
  // no disk usage domain.
  std::optional<Storage> s = parseStorage("en", raw);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Total, 0);
  // Data values ending in a zero byte are read as text without it ("NAND1", "Toshiba"). Non-text
  // data such as chip-id is dropped, cell-type 3 is named "TLC" and msp-version is trimmed. The
  // order of Info is fixed and does not follow the order of the dictionary.
  EXPECT_EQ(s->Info, (std::vector<Field>{{"Vendor", "Toshiba"},
                                         {"Storage type", "TLC"},
                                         {"Storage model", "APPLE SSD AP0128M"},
                                         {"Firmware version", "1.0"},
                                         {"Serial number", "NAND1"},
                                         {"MSP version", "4.2"}}));
  // IOMaximumSegmentByteCountRead appears as "Max Read Bytes", and the controller's Preferred IO
  // Size appears under its own name. The non-text saturation count does not appear.
  EXPECT_EQ(s->Limits,
            (std::vector<Field>{{"Max Read Bytes", "1048576"}, {"Preferred IO Size", "65536"}}));

  // A real-valued cell type with no name is printed as its number, 7.0 as "7". With the
  // controller's other entries gone, Storage type comes first in Info.
  raw.Parts["storage"]["Controller Characteristics"] = Value(plistx::Dictionary{{"cell-type", Value(7.0)}});
  EXPECT_EQ(parseStorage("en", raw)->Info[0], (Field{"Storage type", "7"}));
}

TEST(ICloud, ClassesBackupAndLastBackup) {
  RawData raw;
  raw.Domains["com.apple.mobile.data_sync"] = plistx::Dictionary{
      {"Contacts", Value(plistx::Dictionary{{"Sources", Value(plistx::Array{Value("iCloud"), Value("Local")})}})},
      {"Calendars", Value(plistx::Dictionary{{"Sources", Value(plistx::Array{Value("Local")})}})},
      {"Bookmarks", Value("iCloud")},  // not a dictionary
  };
  raw.Domains["com.apple.mobile.backup"] =
      plistx::Dictionary{{"CloudBackupEnabled", Value(false)}, {"LastCloudBackupDate", Value(int64_t{700000000})}};
  std::optional<ICloud> ic = parseICloud("en", raw);
  ASSERT_TRUE(ic);
  // Four classes are always listed in this fixed order. Contacts lists iCloud among its sources
  // and is on. Calendars has only a Local source. Bookmarks, shown as Safari, is not a dictionary
  // and gives false for both flags, as does the absent Notes.
  EXPECT_EQ(ic->Classes, (std::vector<SyncClass>{
                             {"Contacts", true, true}, {"Calendars", false, true}, {"Safari", false, false},
                             {"Notes", false, false}}));
  EXPECT_TRUE(ic->HasBackup);
  EXPECT_FALSE(ic->Backup);
  // The date is read as seconds since the plist epoch of 2001-01-01: 700000000 gives
  // 2023-03-08T20:26:40Z.
  EXPECT_EQ(RFC3339(ic->LastBackup), "2023-03-08T20:26:40Z");
  // On holds even with backup off, because a class is syncing to iCloud.
  EXPECT_TRUE(ic->On());
  EXPECT_TRUE(ICloudOn(ic));

  // A zero date becomes the zero time, not the plist epoch.
  raw.Domains["com.apple.mobile.backup"]["LastCloudBackupDate"] = Value(int64_t{0});
  EXPECT_TRUE(IsZero(parseICloud("en", raw)->LastBackup));
  // A plist Date keeps its fraction: the half second shows as .5.
  raw.Domains["com.apple.mobile.backup"]["LastCloudBackupDate"] = Value(plistx::Date{700000000.5});
  EXPECT_EQ(RFC3339(parseICloud("en", raw)->LastBackup), "2023-03-08T20:26:40.5Z");
}

TEST(ICloud, AbsentWhenNothingWasRead) {
  RawData raw;
  // A sync domain whose entry is not a dictionary, with no backup domain, counts as nothing read.
  raw.Domains["com.apple.mobile.data_sync"] = plistx::Dictionary{{"Contacts", Value("x")}};
  EXPECT_FALSE(parseICloud("en", raw).has_value());
  EXPECT_FALSE(ICloudOn(parseICloud("en", raw)));

  // The backup domain alone is enough: the four classes are still listed, all off, and On comes
  // from backup being enabled.
  raw.Domains["com.apple.mobile.backup"] = plistx::Dictionary{{"CloudBackupEnabled", Value(true)}};
  std::optional<ICloud> ic = parseICloud("de", raw);
  ASSERT_TRUE(ic);
  EXPECT_EQ(ic->Classes.size(), 4u);
  EXPECT_TRUE(ic->On());
}

class DescribeTest : public ::testing::Test {
 protected:
  // Sets the built-in device table once for the whole suite, before any Describe call looks up a
  // model.
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }
  // A fixed plist time, so anything in Describe that depends on age or date does not change from
  // one run to the next.
  Time m_now = *TimeFromPlist(762530709);
};

// Even with nothing read, Describe returns all ten fields, with empty values, in this label order.
// It has no storage, iCloud, battery or sections.
TEST_F(DescribeTest, AlwaysTenFields) {
  Overview o = Describe(RawData{}, m_now, "en");
  EXPECT_EQ(o.Lang, "en");
  ASSERT_EQ(o.Fields.size(), 10u);
  std::vector<std::string> labels;
  for (const Field& f : o.Fields) {
    labels.push_back(f.Label);
    EXPECT_EQ(f.Value, "") << f.Label;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"iOS version", "Serial number", "IMEI", "IMEI 2", "Model identifier",
                                              "Model (part number)", "Sales region", "Activation", "Activation Lock",
                                              "Manufactured"}));
  EXPECT_EQ(o.StorageTotal, 0);
  EXPECT_FALSE(o.Storage || o.ICloud || o.Battery);
  EXPECT_TRUE(o.Sections.empty());
}

TEST_F(DescribeTest, LightReadAndFullInspection) {
  RawData raw = diskUsage(64 * kGB, 20 * kGB, 8 * kGB);
  raw.Root = plistx::Dictionary{{"ProductType", Value("iPhone10,3")},
                                {"ProductVersion", Value("16.7.10")},
                                {"BuildVersion", Value("20H350")},
                                {"ActivationState", Value("FactoryActivated")},
                                {"InternationalMobileEquipmentIdentity2", Value("356728080000001")}};
  raw.Domains["com.apple.fmip"] = plistx::Dictionary{{"IsAssociated", Value(false)}};
  Overview light = Describe(raw, m_now, "en");
  // Field indexes follow the fixed label order: 0 combines version and build, 3 is IMEI 2, 4 is
  // the model identifier, 7 is Activation and 8 is Activation Lock.
  EXPECT_EQ(light.Fields[0].Value, "16.7.10 (20H350)");
  EXPECT_EQ(light.Fields[3].Value, "356728080000001");
  EXPECT_EQ(light.Fields[4].Value, "iPhone10,3");
  EXPECT_EQ(light.Fields[7].Value, "Factory activated");
  // IsAssociated false in the fmip domain is shown as Activation Lock "Off".
  EXPECT_EQ(light.Fields[8].Value, "Off");
  EXPECT_EQ(light.StorageTotal, 64 * kGB);
  EXPECT_EQ(light.StorageFree, 20 * kGB);
  ASSERT_TRUE(light.Storage);
  EXPECT_FALSE(light.Storage->HasApps);
  // Looks through every field of every section for a "Jailbreak" label.
  auto hasJailbreakLine = [](const Overview& o) {
    for (const Section& s : o.Sections) {
      for (const Field& f : s.Fields) {
        if (f.Label == "Jailbreak") return true;
      }
    }
    return false;
  };
  // A light read has no jailbreak line and no app list.
  EXPECT_FALSE(hasJailbreakLine(light));

  raw.AFC2 = false;  // a full inspection: the jailbreak step runs
  Overview full = Describe(raw, m_now, "en");
  EXPECT_TRUE(hasJailbreakLine(full));
  EXPECT_TRUE(full.Storage->HasApps);

  // The same data in German changes the labels, for example the first one.
  Overview de = Describe(raw, m_now, "de");
  EXPECT_EQ(de.Lang, "de");
  EXPECT_EQ(de.Fields[0].Label, "iOS-Version");
}

}  // namespace
}  // namespace inspect
