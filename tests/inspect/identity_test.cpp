// The Basics and Identifiers checks over small hand-built raw data: every
// check in each of its statuses, and the comparisons across lockdown, the
// device tree, MobileGestalt and the factory record.
#include <gtest/gtest.h>

#include <chrono>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

namespace chrono = std::chrono;
using S = Status;

// The analysis time is fixed at noon of one day, so results do not depend on the clock.
const Time kNow = chrono::sys_days(chrono::year(2025) / 6 / 1) + chrono::hours(12);

// Builds a SysCfg entry from text, zero-padded to at least 16 bytes. The serial comparison in
// SerialAcrossSources sees only the text, so the analysis reads the entry up to its padding.
syscfg::Bytes bytes(std::string_view text) {
  syscfg::Bytes b(text.begin(), text.end());
  b.resize(std::max<size_t>(b.size(), 16), 0);  // inline entries are zero-padded to 16 bytes
  return b;
}

// An iPhone 8 whose records all agree.
struct Phone {
  // The constructor fills this so every source agrees. Each test changes one source at a time to
  // provoke a single check.
  RawData raw;

  // Lockdown, the device tree, MobileGestalt and the SysCfg record all hold the same serial, part
  // number, region and board serial. The three SysCfg MACs match the lockdown address texts byte
  // for byte. Every identity check therefore passes until a test changes something.
  Phone() {
    root("ProductType", "iPhone10,1");
    root("ModelNumber", "MQ6G2");
    root("RegionInfo", "LL/A");
    root("SerialNumber", "F2LWC0ZWJC67");
    root("MLBSerialNumber", "C071825023NJHCP1C");
    root("WiFiAddress", "a4:c3:61:04:0c:db");
    root("BluetoothAddress", "a4:c3:61:04:0c:dc");
    root("EthernetAddress", "a4:c3:61:04:0c:dd");
    root("TelephonyCapability", true);
    root("InternationalMobileEquipmentIdentity", "359768633538615");
    // PlatformReg must exist before platform() writes through it; the same holds for Gestalt and
    // SysCfg below. A test that resets one of them removes that source entirely.
    raw.PlatformReg.emplace();
    platform("IOPlatformSerialNumber", "F2LWC0ZWJC67");
    platform("model-number", "MQ6G2");
    platform("region-info", "LL/A");
    platform("mlb-serial-number", "C071825023NJHCP1C");
    raw.Gestalt.emplace();
    gestalt("SerialNumber", "F2LWC0ZWJC67");
    gestalt("ModelNumber", "MQ6G2");
    gestalt("RegionInfo", "LL/A");
    raw.SysCfg.emplace();
    sys("SrNm", bytes("F2LWC0ZWJC67"));
    sys("Mod#", bytes("MQ6G2"));
    sys("Regn", bytes("LL/A"));
    sys("MLB#", bytes("C071825023NJHCP1C"));
    // Factory addresses are six raw bytes, compared against the colon-separated text that lockdown
    // reports.
    sys("WMac", {0xa4, 0xc3, 0x61, 0x04, 0x0c, 0xdb});
    sys("BMac", {0xa4, 0xc3, 0x61, 0x04, 0x0c, 0xdc});
    sys("EMac", {0xa4, 0xc3, 0x61, 0x04, 0x0c, 0xdd});
  }

  // insert_or_assign lets a test overwrite a value the constructor set.
  void root(std::string_view key, plistx::Value v) { raw.Root.insert_or_assign(key, std::move(v)); }
  // Removing a root key makes the check treat that value as not read.
  void unset(std::string_view key) { raw.Root.erase(key); }
  // The domain is created on first use through operator[].
  void domain(const std::string& name, std::string_view key, plistx::Value v) {
    raw.Domains[name].insert_or_assign(key, std::move(v));
  }
  void platform(std::string_view key, plistx::Value v) { raw.PlatformReg->insert_or_assign(key, std::move(v)); }
  void gestalt(std::string_view key, plistx::Value v) { raw.Gestalt->insert_or_assign(key, std::move(v)); }
  // Replaces the whole entry, so a test can change its length as well as its contents.
  void sys(const std::string& tag, syscfg::Bytes b) { (*raw.SysCfg)[tag] = std::move(b); }
};

// Selects which analysis pass run() invokes after summary.
enum class Step { Basics, Identity };

// Builds a fresh analysis for each call, runs summary and then the one chosen pass, and returns
// the checks gathered. OrderAndCategory shows that summary adds none, so the list holds only the
// pass's own checks.
std::vector<Check> run(const RawData& raw, Step step, std::string_view lang = "en") {
  analysis a = newAnalysis(raw, kNow, lang);
  a.summary();
  step == Step::Basics ? a.basics() : a.identity();
  return a.r.Checks;
}

// The check titled title; fails the test when there is none.
Check only(const std::vector<Check>& checks, std::string_view title) {
  for (const Check& c : checks) {
    if (c.Title == title) return c;
  }
  ADD_FAILURE() << "no check " << title;
  // Returns an empty Check after recording the failure, so the caller's later expectations fail on
  // empty fields instead of reading nothing.
  return {};
}

// True when any check carries title; used to show that a check is left out.
bool has(const std::vector<Check>& checks, std::string_view title) {
  return std::any_of(checks.begin(), checks.end(), [&](const Check& c) { return c.Title == title; });
}

// Model text comes from the device table when ProductType is listed there. Otherwise it comes from
// MobileGestalt's ArtworkDeviceProductDescription, with Info status and a detail saying so. A
// missing ProductType gives Unknown and an empty value.
TEST(Basics, Model) {
  Phone p;
  Check c = only(run(p.raw, Step::Basics), "Model");
  EXPECT_EQ(c.Category, "Basics");
  EXPECT_EQ(c.Status, S::Pass);
  EXPECT_EQ(c.Value, "iPhone 8 (iPhone10,1)");

  p.root("ProductType", "iPhone12,8");
  // In German, both the title and the model name are looked up in the locale table, so only the
  // ProductType suffix is literal.
  c = only(run(p.raw, Step::Basics, "de"), locales::Format("de", "checkModel"));
  EXPECT_EQ(c.Value, locales::Format("de", "modelSE2") + " (iPhone12,8)");

  // Not in the table: the device's own name.
  p.root("ProductType", "iPhone7,2");
  p.gestalt("ArtworkDeviceProductDescription", "iPhone 6");
  c = only(run(p.raw, Step::Basics), "Model");
  EXPECT_EQ(c.Status, S::Info);
  EXPECT_EQ(c.Value, "iPhone 6 (iPhone7,2)");
  EXPECT_EQ(c.Detail, locales::Format("en", "modelNotInTable"));

  p.unset("ProductType");
  c = only(run(p.raw, Step::Basics), "Model");
  EXPECT_EQ(c.Status, S::Unknown);
  EXPECT_EQ(c.Value, "");
  EXPECT_EQ(c.Detail, "ProductType was not read");
}

// The unit kind follows the model number's first letter in either case: M is retail, F
// refurbished, N replacement, P engraved, and a leading 3 a demo unit. The value appends
// RegionInfo to the model number as read, keeping its case. An empty model number is Unknown, with
// a not-read detail.
TEST(Basics, UnitType) {
  struct Case {
    const char* modelNumber;
    S status;
    const char* value;
    const char* detailKey;
  } cases[] = {
      {"MQ9T3", S::Pass, "Retail unit · MQ9T3CH/A", "unitRetailDetail"},
      {"mq9t3", S::Pass, "Retail unit · mq9t3CH/A", "unitRetailDetail"},
      {"FQ9T3", S::Warn, "Apple Certified Refurbished · FQ9T3CH/A", "unitRefurbishedDetail"},
      {"NQ9T3", S::Warn, "Apple replacement unit · NQ9T3CH/A", "unitReplacementDetail"},
      {"PQ9T3", S::Info, "Personalized (engraved) · PQ9T3CH/A", "unitEngravedDetail"},
      {"3H123", S::Fail, "Demo unit · 3H123CH/A", "unitDemoDetail"},
      {"", S::Unknown, "Unknown", nullptr},
  };
  for (const Case& c : cases) {
    Phone p;
    p.root("RegionInfo", "CH/A");
    p.root("ModelNumber", c.modelNumber);
    Check got = only(run(p.raw, Step::Basics), "Unit type");
    EXPECT_EQ(got.Status, c.status) << c.modelNumber;
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Detail, c.detailKey ? locales::Format("en", c.detailKey) : "ModelNumber was not read");
  }
  // UnitKindOf is called directly with a prefix outside the known set. It reports the letter
  // upper-cased, Info status and a generic label.
  UnitKind other = UnitKindOf("gQ9T3", "en");
  EXPECT_EQ(other.Prefix, "G");
  EXPECT_EQ(other.Status, S::Info);
  EXPECT_EQ(other.Label, "Unknown type");
  EXPECT_EQ(other.Detail, "The model number starts with “G”, not a usual retail prefix");
}

// Region consistency appears only when ChinaBrick is a boolean and a region was read. It passes
// exactly when ChinaBrick is true for a CH/A region, in any case, and false for any other. A bare
// "CH" still gets the China name, but counts as a non-China region for the flag. A region code not
// in the table is shown raw, with Info status.
TEST(Basics, RegionAndItsChinaBrickFlag) {
  struct Case {
    const char* region;
    std::optional<bool> chinaBrick;
    S regionStatus;
    const char* regionValue;
    std::optional<S> consistency;  // none: no consistency check
  } cases[] = {
      {"CH/A", true, S::Pass, "Mainland China (CH/A)", S::Pass},
      {"ch/a", true, S::Pass, "Mainland China (ch/a)", S::Pass},
      {"LL/A", false, S::Pass, "United States (LL/A)", S::Pass},
      {"ZA/A", true, S::Pass, "Singapore (ZA/A)", S::Warn},
      {"CH/A", false, S::Pass, "Mainland China (CH/A)", S::Warn},
      // A bare "CH" is not a Chinese region code for the flag.
      {"CH", true, S::Pass, "Mainland China (CH)", S::Warn},
      {"HB/A", false, S::Info, "HB/A", S::Pass},
      {"LL/A", std::nullopt, S::Pass, "United States (LL/A)", std::nullopt},
      {"", true, S::Unknown, "", std::nullopt},
  };
  for (const Case& c : cases) {
    Phone p;
    p.root("RegionInfo", c.region);
    if (c.chinaBrick) p.domain("com.apple.mobile.software_behavior", "ChinaBrick", *c.chinaBrick);
    std::vector<Check> checks = run(p.raw, Step::Basics);
    Check region = only(checks, "Sales region");
    EXPECT_EQ(region.Status, c.regionStatus) << c.region;
    EXPECT_EQ(region.Value, c.regionValue);
    ASSERT_EQ(has(checks, "Region consistency"), c.consistency.has_value()) << c.region;
    if (!c.consistency) continue;
    Check consistency = only(checks, "Region consistency");
    EXPECT_EQ(consistency.Status, *c.consistency) << c.region;
    // This is reached only when the flag was set, since the consistency check exists only then.
    std::string flag = *c.chinaBrick ? "true" : "false";
    if (*c.consistency == S::Pass) {
      EXPECT_EQ(consistency.Detail, "RegionInfo=" + std::string(c.region) + ", ChinaBrick=" + flag);
    } else {
      EXPECT_EQ(consistency.Value, "Inconsistent");
      EXPECT_EQ(consistency.Detail,
                "RegionInfo=" + std::string(c.region) + " but ChinaBrick=" + flag + ": the region may have been rewritten");
    }
  }
  // A region that is read has no detail; a missing one is reported as not read.
  EXPECT_EQ(only(run(Phone().raw, Step::Basics), "Sales region").Detail, "");
  Phone empty;
  empty.unset("RegionInfo");
  EXPECT_EQ(only(run(empty.raw, Step::Basics), "Sales region").Detail, "RegionInfo was not read");
  // A flag that is not a boolean is not read.
  Phone text;
  // The text "true" is not a boolean, so the flag is ignored and no consistency check appears.
  text.domain("com.apple.mobile.software_behavior", "ChinaBrick", "true");
  EXPECT_FALSE(has(run(text.raw, Step::Basics), "Region consistency"));
}

// ProductionSOC must be a boolean: the string "true" counts as not read, just like a missing key.
TEST(Basics, ProductionChipAndInternalDevice) {
  struct Case {
    plistx::Value production;
    S status;
    const char* value;
    const char* detail;
  } cases[] = {
      {true, S::Pass, "Production", "ProductionSOC = true"},
      {false, S::Fail, "Not production (engineering / prototype unit)",
       "ProductionSOC = false: the chip is dev-fused, as on engineering units"},
      {"true", S::Unknown, "", "ProductionSOC was not read"},
      {plistx::Value(), S::Unknown, "", "ProductionSOC was not read"},
  };
  for (const Case& c : cases) {
    Phone p;
    // A none Value leaves the key out entirely.
    if (!c.production.IsNone()) p.root("ProductionSOC", c.production);
    Check got = only(run(p.raw, Step::Basics), "Production chip");
    EXPECT_EQ(got.Status, c.status) << c.detail;
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Detail, c.detail);
  }

  Phone p;
  // Internal device appears only when com.apple.mobile.internal reports IsInternal; true fails and
  // false passes.
  EXPECT_FALSE(has(run(p.raw, Step::Basics), "Internal device"));
  p.domain("com.apple.mobile.internal", "IsInternal", false);
  Check internal = only(run(p.raw, Step::Basics), "Internal device");
  EXPECT_EQ(internal.Status, S::Pass);
  EXPECT_EQ(internal.Value, "No");
  p.domain("com.apple.mobile.internal", "IsInternal", true);
  internal = only(run(p.raw, Step::Basics), "Internal device");
  EXPECT_EQ(internal.Status, S::Fail);
  EXPECT_EQ(internal.Value, "Apple internal device");
  EXPECT_EQ(internal.Detail, "com.apple.mobile.internal IsInternal = true");
}

// A beta is recognized from the build number: digits, an uppercase letter, digits, and then a
// trailing lowercase letter, which gives Info status and a beta note. 21A5248V (uppercase end),
// 21a5248v (lowercase middle letter), A5248v (no leading digits) and 21Av (no digits before the
// last letter) all count as release builds.
TEST(Basics, SystemVersionAndReleaseType) {
  struct Case {
    const char* version;
    const char* build;
    S status;
    const char* value;
    bool beta;
  } cases[] = {
      {"17.0", "21A5248v", S::Info, "iOS 17.0 (21A5248v)", true},
      {"17.0", "21A329", S::Pass, "iOS 17.0 (21A329)", false},
      {"18.4", "22E5200s", S::Info, "iOS 18.4 (22E5200s)", true},
      {"17.0", "21A5248V", S::Pass, "iOS 17.0 (21A5248V)", false},
      {"17.0", "21a5248v", S::Pass, "iOS 17.0 (21a5248v)", false},
      {"17.0", "A5248v", S::Pass, "iOS 17.0 (A5248v)", false},
      {"17.0", "21Av", S::Pass, "iOS 17.0 (21Av)", false},
      {"", "21A329", S::Unknown, "", false},
  };
  for (const Case& c : cases) {
    Phone p;
    // An empty version leaves ProductVersion unset, which gives Unknown and an empty value even
    // with a build number.
    if (*c.version) p.root("ProductVersion", c.version);
    p.root("BuildVersion", c.build);
    Check got = only(run(p.raw, Step::Basics), "System version");
    EXPECT_EQ(got.Status, c.status) << c.build;
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Detail, c.beta ? "The build number ends in a lowercase letter: a beta release" : "");
  }

  // ReleaseType is shown as read. Only the exact "Beta" is named a beta; Internal and NonUI fail.
  // Any other text, lowercase beta included, is Info with a note that retail builds have none.
  struct Release {
    const char* type;
    S status;
    const char* detail;
  } releases[] = {
      {"Beta", S::Info, "ReleaseType = Beta: a beta release"},
      {"beta", S::Info, "ReleaseType = beta; retail builds have none"},
      {"Internal", S::Fail, "ReleaseType = Internal: an Apple internal build, as on engineering units"},
      {"NonUI", S::Fail, "ReleaseType = NonUI: an Apple internal build, as on engineering units"},
      {"Carrier", S::Info, "ReleaseType = Carrier; retail builds have none"},
  };
  for (const Release& c : releases) {
    Phone p;
    p.root("ReleaseType", c.type);
    Check got = only(run(p.raw, Step::Basics), "Release type");
    EXPECT_EQ(got.Status, c.status) << c.type;
    EXPECT_EQ(got.Value, c.type);
    EXPECT_EQ(got.Detail, c.detail);
  }
  // Without a ReleaseType the check is left out.
  EXPECT_FALSE(has(run(Phone().raw, Step::Basics), "Release type"));
}

// Capacity is rounded to a marketed size and shown beside the exact decimal GB to two places:
// 127,968,497,664 bytes is 127.97 GB, shown as 128 GB. A real number counts too. Zero, negative
// and string values are treated as not read.
TEST(Basics, Storage) {
  struct Case {
    plistx::Value bytes;
    S status;
    const char* value;
  } cases[] = {
      {int64_t{64'000'000'000}, S::Pass, "64 GB (64.00 GB)"},
      {int64_t{127'968'497'664}, S::Pass, "128 GB (127.97 GB)"},
      {255.9e9, S::Pass, "256 GB (255.90 GB)"},
      {int64_t{0}, S::Unknown, ""},
      {int64_t{-5}, S::Unknown, ""},
      {"64000000000", S::Unknown, ""},
      {plistx::Value(), S::Unknown, ""},
  };
  for (const Case& c : cases) {
    Phone p;
    if (!c.bytes.IsNone()) p.domain("com.apple.disk_usage", "TotalDiskCapacity", c.bytes);
    Check got = only(run(p.raw, Step::Basics), "Storage");
    EXPECT_EQ(got.Status, c.status) << c.value;
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Detail, c.status == S::Pass ? "" : "TotalDiskCapacity was not read");
  }
}

// Fills every optional input so that all nine Basics checks appear, which pins their order.
TEST(Basics, OrderAndCategory) {
  Phone p;
  p.domain("com.apple.mobile.software_behavior", "ChinaBrick", false);
  p.domain("com.apple.mobile.internal", "IsInternal", false);
  p.root("ProductVersion", "16.7.10");
  p.root("BuildVersion", "20H350");
  p.root("ReleaseType", "Beta");
  std::vector<std::string> titles;
  for (const Check& c : run(p.raw, Step::Basics)) {
    titles.push_back(c.Title);
    EXPECT_EQ(c.Category, "Basics");
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Model", "Unit type", "Sales region", "Region consistency",
                                              "Production chip", "Internal device", "System version", "Release type",
                                              "Storage"}));
}

// With only lockdown left, the serial is judged by its format alone. Twelve characters that decode
// give a week and year; twelve that do not decode warn. Ten are randomized and carry no date,
// eleven are accepted without a date, and any other length warns.
TEST(Identity, SerialFormats) {
  struct Case {
    const char* serial;
    S status;
    const char* detail;
    std::optional<SerialDate> mfg;
  } cases[] = {
      {"F2LWC0ZWJC67", S::Pass, "12-character serial (old format); made in week 10 of 2018", SerialDate{2018, 10, false}},
      {"F2LAC0ZWJC67", S::Warn,
       "A 12-character serial that does not decode by Apple's scheme; check it on Apple's website", std::nullopt},
      {"K7QH3V9D2M", S::Pass, "Randomized serial (2021 on), without a date of manufacture", std::nullopt},
      {"F2LWC0ZWJC6", S::Pass, "11-character serial (old format)", std::nullopt},
      {"F2LWC0ZWJC678", S::Warn, "A serial of 13 characters is not a usual Apple format", std::nullopt},
      {"", S::Unknown, "SerialNumber was not read", std::nullopt},
  };
  for (const Case& c : cases) {
    Phone p;
    p.root("SerialNumber", c.serial);
    // Removing the other three sources leaves nothing to compare, so the detail holds only the
    // format note.
    p.raw.PlatformReg.reset();
    p.raw.Gestalt.reset();
    p.raw.SysCfg.reset();
    analysis a = newAnalysis(p.raw, kNow, "en");
    a.summary();
    a.identity();
    Check got = only(a.r.Checks, "Serial number");
    EXPECT_EQ(got.Status, c.status) << c.serial;
    EXPECT_EQ(got.Value, c.serial);
    EXPECT_EQ(got.Detail, c.detail);
    EXPECT_EQ(a.mfg, c.mfg);
    // No second source: nothing to compare, no readings.
    EXPECT_EQ(got.Read, Reading{});
  }
}

// The comparison ignores letter case. The value is the lockdown serial, and the detail lists the
// sources in the order lockdown, device tree, MobileGestalt, SysCfg. Read holds the lockdown
// reading, and Factory holds the SysCfg reading as stored.
TEST(Identity, SerialAcrossSources) {
  Phone p;
  // Letter case alone is no disagreement.
  p.sys("SrNm", bytes("f2lwc0zwjc67"));
  Check c = only(run(p.raw, Step::Identity), "Serial number");
  EXPECT_EQ(c.Category, "Identifiers");
  EXPECT_EQ(c.Status, S::Pass);
  EXPECT_EQ(c.Value, "F2LWC0ZWJC67");
  EXPECT_EQ(c.Detail,
            "12-character serial (old format); made in week 10 of 2018. lockdown=F2LWC0ZWJC67, "
            "device tree=F2LWC0ZWJC67, MobileGestalt=F2LWC0ZWJC67, SysCfg=f2lwc0zwjc67");
  EXPECT_EQ(c.Read, (Reading{"F2LWC0ZWJC67", "", true}));
  EXPECT_EQ(c.Factory, (Reading{"f2lwc0zwjc67", "", true}));

  // A rewritten lockdown serial: the check fails, the decoded date stays in front.
  p.root("SerialNumber", "F2LWC0ZWJC68");
  // The mismatch sets the value to Inconsistent and appends the disagreement note after the source
  // list, while Read and Factory keep their own sources' values.
  c = only(run(p.raw, Step::Identity), "Serial number");
  EXPECT_EQ(c.Status, S::Fail);
  EXPECT_EQ(c.Value, "Inconsistent");
  EXPECT_EQ(c.Detail,
            "12-character serial (old format); made in week 10 of 2018. lockdown=F2LWC0ZWJC68, "
            "device tree=F2LWC0ZWJC67, MobileGestalt=F2LWC0ZWJC67, SysCfg=f2lwc0zwjc67. "
            "The sources disagree: a value may have been rewritten");
  EXPECT_EQ(c.Read.Value, "F2LWC0ZWJC68");
  EXPECT_EQ(c.Factory.Value, "f2lwc0zwjc67");

  // The device tree's second key stands in for the first.
  Phone q;
  // Removing IOPlatformSerialNumber makes the check fall back to serial-number.
  q.raw.PlatformReg->erase("IOPlatformSerialNumber");
  q.platform("serial-number", "F2LWC0ZWJC67");
  q.raw.Gestalt.reset();
  q.raw.SysCfg.reset();
  c = only(run(q.raw, Step::Identity), "Serial number");
  EXPECT_EQ(c.Detail, "12-character serial (old format); made in week 10 of 2018. lockdown=F2LWC0ZWJC67, "
                      "device tree=F2LWC0ZWJC67");
  EXPECT_EQ(c.Factory, Reading{});  // no factory record

  // Without a lockdown serial the others still compare, with nothing read.
  Phone r;
  r.unset("SerialNumber");
  r.platform("IOPlatformSerialNumber", "F2LWC0ZWJC99");
  // The device tree now disagrees with MobileGestalt and SysCfg, so the check fails even without a
  // lockdown serial, and Read keeps an empty value.
  c = only(run(r.raw, Step::Identity), "Serial number");
  EXPECT_EQ(c.Status, S::Fail);
  EXPECT_EQ(c.Factory, Reading{});
  EXPECT_EQ(c.Read, (Reading{"", "", true}));
}

// Each source's part number is its model number joined with its region, and SysCfg's Mod# and Regn
// are joined the same way. Board serials compare only where a source has one.
TEST(Identity, PartNumberAndBoardSerial) {
  Phone p;
  std::vector<Check> checks = run(p.raw, Step::Identity);
  Check part = only(checks, "Model (part number)");
  EXPECT_EQ(part.Status, S::Pass);
  EXPECT_EQ(part.Detail, "lockdown=MQ6G2LL/A, device tree=MQ6G2LL/A, MobileGestalt=MQ6G2LL/A, SysCfg=MQ6G2LL/A");
  EXPECT_EQ(part.Read, (Reading{"MQ6G2LL/A", "", false}));
  EXPECT_EQ(part.Factory, (Reading{"MQ6G2LL/A", "", false}));
  Check board = only(checks, "Logic board serial");
  EXPECT_EQ(board.Status, S::Pass);
  EXPECT_EQ(board.Factory, (Reading{"C071825023NJHCP1C", "", true}));

  // The factory record says China; lockdown has been made to say otherwise.
  p.sys("Regn", bytes("CH/A"));
  p.sys("MLB#", bytes("C071825023NJHCP9X"));
  // A device tree without region-info has no part number.
  p.raw.PlatformReg->erase("region-info");
  // The device tree drops out of the part-number detail because region-info is gone; lockdown and
  // MobileGestalt still agree with each other but not with SysCfg.
  checks = run(p.raw, Step::Identity);
  part = only(checks, "Model (part number)");
  EXPECT_EQ(part.Status, S::Fail);
  EXPECT_EQ(part.Detail,
            "lockdown=MQ6G2LL/A, MobileGestalt=MQ6G2LL/A, SysCfg=MQ6G2CH/A. The sources disagree: a value may have "
            "been rewritten");
  board = only(checks, "Logic board serial");
  EXPECT_EQ(board.Status, S::Fail);
  EXPECT_EQ(board.Read, (Reading{"C071825023NJHCP1C", "", true}));
  EXPECT_EQ(board.Factory, (Reading{"C071825023NJHCP9X", "", true}));

  // One source alone compares with nothing.
  Phone single;
  single.raw.PlatformReg.reset();
  single.raw.Gestalt.reset();
  single.raw.SysCfg.reset();
  checks = run(single.raw, Step::Identity);
  // A check that needs a second source is left out, not passed, when lockdown is the only one.
  EXPECT_FALSE(has(checks, "Model (part number)"));
  EXPECT_FALSE(has(checks, "Logic board serial"));

  // No board serial in lockdown: no board check even though others have one.
  Phone noBoard;
  noBoard.unset("MLBSerialNumber");
  EXPECT_FALSE(has(run(noBoard.raw, Step::Identity), "Logic board serial"));
}

// Addresses compare ignoring case, using the first six SysCfg bytes, so trailing bytes beyond six
// do not matter. A mismatch warns and shows the factory and current values. A factory entry
// shorter than six bytes, or six zero bytes, counts as no address, and a missing lockdown address
// also drops the check.
TEST(Identity, Addresses) {
  Phone p;
  p.root("WiFiAddress", "A4:C3:61:04:0C:DB");
  p.sys("BMac", {0xa4, 0xc3, 0x61, 0x04, 0x0c, 0xee, 0x00, 0x00});
  p.sys("EMac", syscfg::Bytes(16, 0));
  std::vector<Check> checks = run(p.raw, Step::Identity);
  Check wifi = only(checks, "Wi-Fi address");
  EXPECT_EQ(wifi.Status, S::Pass);
  EXPECT_EQ(wifi.Value, "Consistent");
  EXPECT_EQ(wifi.Detail, "");
  EXPECT_EQ(wifi.Read, (Reading{"A4:C3:61:04:0C:DB", "", true}));
  EXPECT_EQ(wifi.Factory, (Reading{"a4:c3:61:04:0c:db", "", true}));
  Check bluetooth = only(checks, "Bluetooth address");
  EXPECT_EQ(bluetooth.Status, S::Warn);
  EXPECT_EQ(bluetooth.Value, "Inconsistent");
  EXPECT_EQ(bluetooth.Detail,
            "Factory a4:c3:61:04:0c:ee, now a4:c3:61:04:0c:dc. The logic board or the radio may have been replaced, "
            "or the address written over");
  // Six zero bytes in the factory record count as no address.
  EXPECT_FALSE(has(checks, "Cellular address"));

  Phone q;
  q.unset("WiFiAddress");
  q.sys("BMac", {0xa4, 0xc3, 0x61, 0x04, 0x0c});  // too short
  checks = run(q.raw, Step::Identity);
  EXPECT_FALSE(has(checks, "Wi-Fi address"));
  EXPECT_FALSE(has(checks, "Bluetooth address"));
  EXPECT_TRUE(has(checks, "Cellular address"));
}

// The IMEI check appears when TelephonyCapability is true, or when the flag is absent and an IMEI
// is reported. False hides both IMEI checks even when IMEIs are present. IMEI 2 appears only when
// one is reported. A 15-digit IMEI must pass the Luhn check, a wrong length fails with its digit
// count, and cellular without an IMEI warns.
TEST(Identity, IMEIs) {
  struct Case {
    std::optional<bool> telephony;
    const char* imei;
    const char* imei2;
    std::vector<std::tuple<std::string, S, std::string>> want;  // title, status, detail
  } cases[] = {
      {true, "359768633538615", "", {{"IMEI", S::Pass, "Luhn check passed"}}},
      {true, "359768633538615", "359768635462814",
       {{"IMEI", S::Pass, "Luhn check passed"}, {"IMEI 2", S::Pass, "Luhn check passed"}}},
      {true, "359768633538614", "", {{"IMEI", S::Fail, "The IMEI's check digit is wrong (Luhn check failed)"}}},
      {true, "35976863353861", "", {{"IMEI", S::Fail, "An IMEI has 15 digits, this one 14"}}},
      {true, "", "", {{"IMEI", S::Warn, "The device has cellular but reports no IMEI; its baseband may be faulty"}}},
      {true, "", "359768635462814",
       {{"IMEI", S::Warn, "The device has cellular but reports no IMEI; its baseband may be faulty"},
        {"IMEI 2", S::Pass, "Luhn check passed"}}},
      {false, "359768633538615", "359768635462814", {}},
      // Without the capability flag an IMEI means telephony.
      {std::nullopt, "359768633538615", "", {{"IMEI", S::Pass, "Luhn check passed"}}},
      {std::nullopt, "", "", {}},
  };
  for (const Case& c : cases) {
    Phone p;
    // The constructor sets the capability, so it is removed first and set again only for cases
    // that give one.
    p.unset("TelephonyCapability");
    if (c.telephony) p.root("TelephonyCapability", *c.telephony);
    p.root("InternationalMobileEquipmentIdentity", c.imei);
    p.root("InternationalMobileEquipmentIdentity2", c.imei2);
    std::vector<std::tuple<std::string, S, std::string>> got;
    for (const Check& check : run(p.raw, Step::Identity)) {
      if (check.Title.starts_with("IMEI")) {
        got.emplace_back(check.Title, check.Status, check.Detail);
        // The value is the IMEI as reported, even when it fails.
        EXPECT_EQ(check.Value, check.Title == "IMEI" ? c.imei : c.imei2);
      }
    }
    EXPECT_EQ(got, c.want) << c.imei << " " << c.imei2;
  }
}

TEST(Identity, OrderAndLanguages) {
  Phone p;
  // IMEI 2 is added so that all eight identity checks appear; their order does not change with
  // which sources exist.
  p.root("InternationalMobileEquipmentIdentity2", "359768635462814");
  std::vector<std::string> titles;
  for (const Check& c : run(p.raw, Step::Identity)) titles.push_back(c.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Serial number", "Model (part number)", "Logic board serial",
                                              "Wi-Fi address", "Bluetooth address", "Cellular address", "IMEI",
                                              "IMEI 2"}));
  for (const char* lang : {"de", "zh-Hans"}) {
    for (const Check& c : run(p.raw, Step::Identity, lang)) {
      EXPECT_EQ(c.Category, locales::Format(lang, "categoryIdentity"));
      EXPECT_EQ(c.Detail.find('{'), std::string::npos) << c.Detail;
    }
    Check serial = run(p.raw, Step::Identity, lang).front();
    // Source names in the detail are localized, so the device-tree label is looked up for each
    // language.
    EXPECT_NE(serial.Detail.find(locales::Format(lang, "sourceDeviceTree") + "=F2LWC0ZWJC67"), std::string::npos)
        << serial.Detail;
  }
}

TEST(Identity, AnUnknownModelLeavesTheDecadeOpen) {
  // An unknown model gives no hint: a year code for 2013 or 2023 reads as
  // 2013, flagged, and dates nothing.
  Phone p;
  p.root("ProductType", "iPhone7,2");
  p.root("SerialNumber", "C39L5XXXXXXX");
  p.raw.PlatformReg.reset();
  p.raw.Gestalt.reset();
  p.raw.SysCfg.reset();
  analysis a = newAnalysis(p.raw, kNow, "en");
  a.summary();
  a.identity();
  EXPECT_EQ(a.mfg, (SerialDate{2013, 31, true}));
  EXPECT_EQ(a.deviceMade(), std::nullopt);
  EXPECT_EQ(a.made(), "week 31 of 2013 (the year may be off by a decade)");
  // With the decade in doubt, partsNewer dates nothing: no part is newer and none counts as dated.
  auto [newer, dated] = a.partsNewer({{"Battery", "F8Y4401XXXXXXXXXX"}});
  EXPECT_TRUE(newer.empty());
  EXPECT_EQ(dated, 0);
  EXPECT_EQ(only(a.r.Checks, "Serial number").Detail,
            "12-character serial (old format); made in week 31 of 2013 (the year may be off by a decade)");
}

// partsNewer returns the parts dated after the device, with each part's name, serial and date,
// plus how many part serials could be dated at all. A serial without a readable date adds to
// neither.
TEST(Identity, PartsNewerThanTheDevice) {
  // An iPhone 6s made in week 40 of 2015, inspected in 2025.
  Phone p;
  p.root("ProductType", "iPhone8,1");
  analysis a = newAnalysis(p.raw, kNow, "en");
  a.mfg = SerialDate{2015, 40, false};
  // deviceMade uses day 7 of the serial's ISO week, while part dates below use day 1 of theirs.
  EXPECT_EQ(a.deviceMade(), isoDate(2015, 40, 7));
  auto [newer, dated] = a.partsNewer({
      {"Display", "F7C5501XXXXXXXXXX"},  // week 50 of 2015: after the device
      {"Battery", "F8Y5221XXXXXXXXXX"},  // its original battery, week 22 of 2015
      {"Camera", "DN83101XXXXXXXXXX"},   // a 2023 replacement
      {"Dock", "12345"},                 // no date
  });
  // Three of the four serials give a date; the Dock's five-character serial gives none.
  EXPECT_EQ(dated, 3);
  ASSERT_EQ(newer.size(), 2u);
  EXPECT_EQ(newer[0].name, "Camera");
  EXPECT_EQ(newer[0].made, isoDate(2023, 10, 1));
  EXPECT_EQ(newer[1].name, "Display");
  EXPECT_EQ(newer[1].serial, "F7C5501XXXXXXXXXX");
  EXPECT_EQ(newer[1].made, isoDate(2015, 50, 1));

  // Without a device date there is nothing to compare against, so nothing counts as dated.
  a.mfg.reset();
  std::tie(newer, dated) = a.partsNewer({{"Display", "F7C5501XXXXXXXXXX"}});
  EXPECT_TRUE(newer.empty());
  EXPECT_EQ(dated, 0);
}

}  // namespace
}  // namespace inspect
