// The battery over raw-data fixtures: how the sources merge, and how health,
// cycles and signs of a replacement are graded.
#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "services/errors.h"
#include "syscfg/syscfg.h"

namespace inspect {
namespace {

using namespace std::chrono;
using plistx::Dictionary;

// A fixed now, so log ages and dates in the expected texts are stable. For example, kNow -
// days(14) is logged as 2025-02-15, and days(30) as 2025-01-30.
const Time kNow = sys_days{2025y / March / 1} + 12h;
// A phone made in week 38 of 2019: the Sunday ending it is 2019-09-22.
const SerialDate kMade2019{2019, 38, false};
const char kCellOf2019[] = "F5D93853ABCD1234K";  // 2019, week 38, Friday: 2019-09-20
const char kCellOf2023[] = "F8Y31011ABCD5678Q";  // 2023, week 10, Monday: 2023-03-06

// Copies the text's bytes into a syscfg byte vector, without a terminator.
syscfg::Bytes sysBytes(std::string_view s) { return syscfg::Bytes(s.begin(), s.end()); }
std::string lower(std::string s) {
  // Casting to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const std::string kGenuineWhere =
    "Whether the battery is genuine is shown in Settings > Battery and Parts and Service History";

class BatteryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }
};

// An iPhone 11 (2019) whose battery answers in the IORegistry with a full
// charge capacity of 2,900 of 3,110 mAh and 250 cycles.
RawData iPhone11() {
  RawData raw;
  raw.Root = Dictionary{{"ProductType", "iPhone12,1"}};
  // The computed health from these is 2900 / 3110 = 93.247%, the figure several cases fall back
  // to. Log cycle counts are compared with the 250 here.
  raw.BatteryReg = Dictionary{{"DesignCapacity", 3110}, {"NominalChargeCapacity", 2900}, {"CycleCount", 250},
                              {"CurrentCapacity", 87}, {"Serial", kCellOf2019}};
  return raw;
}

services::AnalyticsBattery analyticsLog(Time date, services::BatteryValues values) {
  // Every log has the same file name, so only date and values vary between cases, and texts take
  // their date from date.
  return {"/Analytics-2025-02-14-081500.ips.ca.synced", date, std::move(values)};
}

// The battery step's checks and record for raw; mfg stands in for the
// identity step's decoded serial.
struct Outcome {
  std::vector<Check> checks;
  std::optional<Battery> battery;

  // Returns the first check with that title, or nullptr when the battery step produced none.
  const Check* find(std::string_view title) const {
    for (const Check& c : checks)
      if (c.Title == title) return &c;
    return nullptr;
  }
};

// Only battery() runs on a fresh analysis, so a.mfg must be set by hand before it.
Outcome run(const RawData& raw, std::optional<SerialDate> mfg = std::nullopt, std::string_view lang = "en") {
  analysis a = newAnalysis(raw, kNow, lang);
  a.mfg = mfg;
  a.battery();
  return {a.r.Checks, a.r.Battery};
}

// ---- Merging the sources.

struct ParseCase {
  const char* name;
  std::function<void(RawData&)> change;
  std::function<void(const Battery&)> expect;
};

// Each case starts from iPhone11, changes it, and checks the Battery that parseBattery returns.
std::vector<ParseCase> parseCases() {
  return {
      {"a MaxCapacity on the percent scale is no capacity",
       [](RawData& r) { r.BatteryReg = Dictionary{{"DesignCapacity", 3110}, {"MaxCapacity", 100}}; },
       [](const Battery& b) {
         EXPECT_FALSE(b.HasMax);
         EXPECT_EQ(b.HealthPercent, 0);
       }},
      {"a MaxCapacity above 100 is mAh",
       [](RawData& r) { r.BatteryReg = Dictionary{{"DesignCapacity", 3110}, {"MaxCapacity", 2900}}; },
       [](const Battery& b) {
         EXPECT_EQ(b.MaxCapacity, 2900);
         // 2900 / 3110 = 93.247%.
         EXPECT_NEAR(b.HealthPercent, 93.247, 0.001);
       }},
      {"NominalChargeCapacity comes first, a zero one gives way to AppleRawMaxCapacity",
       [](RawData& r) {
         // The zero NominalChargeCapacity is skipped, and AppleRawMaxCapacity wins over
         // MaxCapacity: 2850, not 2999.
         r.BatteryReg = Dictionary{{"NominalChargeCapacity", 0}, {"AppleRawMaxCapacity", 2850}, {"MaxCapacity", 2999}};
       },
       [](const Battery& b) { EXPECT_EQ(b.MaxCapacity, 2850); }},
      {"a key is looked up in BatteryData after the entry, also past a value of the wrong kind",
       [](RawData& r) {
         // The entry's CycleCount is text, so the BatteryData value 412 is taken.
         r.BatteryReg = Dictionary{{"CycleCount", "many"},
                                   {"BatteryData", Dictionary{{"CycleCount", 412}, {"DesignCapacity", 3110},
                                                              {"Serial", kCellOf2019}}}};
       },
       [](const Battery& b) {
         EXPECT_EQ(b.CycleCount, 412);
         EXPECT_EQ(b.DesignCapacity, 3110);
         EXPECT_EQ(b.Serial, kCellOf2019);
       }},
      {"reals are truncated; NaN, infinity and huge reals are not read",
       [](RawData& r) {
         // 3110.9 is cut to 3110. NaN and infinity leave no max capacity. -0.5 truncates to 0,
         // which still counts as read. Temperature 3115 is expected as 31.15 °C. 1e30 is dropped
         // as too large.
         r.BatteryReg = Dictionary{{"DesignCapacity", 3110.9}, {"NominalChargeCapacity", std::nan("")},
                                   {"AppleRawMaxCapacity", std::numeric_limits<double>::infinity()},
                                   {"CycleCount", -0.5}, {"Temperature", 3115}, {"Voltage", 1e30}};
       },
       [](const Battery& b) {
         EXPECT_EQ(b.DesignCapacity, 3110);
         EXPECT_FALSE(b.HasMax);
         EXPECT_TRUE(b.HasCycleCount);
         EXPECT_EQ(b.CycleCount, 0);
         EXPECT_DOUBLE_EQ(b.TemperatureC, 31.15);
         EXPECT_EQ(b.VoltageMV, 0);  // beyond any 64-bit number
       }},
      {"MaximumCapacityPercent is kept from 1 to 150 only",
       [](RawData& r) { r.BatteryReg = Dictionary{{"MaximumCapacityPercent", 151}}; },
       [](const Battery& b) { EXPECT_EQ(b.SystemHealth, 0); }},
      {"a tiny design capacity gives no computed health",
       [](RawData& r) { r.BatteryReg = Dictionary{{"DesignCapacity", 10}, {"NominalChargeCapacity", 2900}}; },
       [](const Battery& b) {
         // Both capacities are read, but 2900 / 10 is no plausible ratio, so the health stays 0.
         EXPECT_TRUE(b.HasMax && b.HasDesign);
         EXPECT_EQ(b.HealthPercent, 0);
       }},
      {"the computed health keeps its fraction",
       [](RawData& r) { r.BatteryReg = Dictionary{{"DesignCapacity", 3110}, {"NominalChargeCapacity", 2476}}; },
       [](const Battery& b) { EXPECT_NEAR(b.HealthPercent, 79.614, 0.001); }},
      {"an entry's serial that is no text gives way to BatteryData's",
       [](RawData& r) {
         r.BatteryReg = Dictionary{{"Serial", plistx::Data{0x01, 0x02}},
                                   {"BatteryData", Dictionary{{"Serial", kCellOf2023}}}};
       },
       [](const Battery& b) { EXPECT_EQ(b.Serial, kCellOf2023); }},
      {"flags only from the entry's own booleans",
       [](RawData& r) {
         // AtCriticalLevel is an integer, not a boolean, so it is not read. IsCharging appears
         // only inside BatteryData, so it is ignored.
         r.BatteryReg = Dictionary{{"AtWarnLevel", true}, {"AtCriticalLevel", 1}, {"ExternalConnected", true},
                                   {"BatteryData", Dictionary{{"IsCharging", true}}}};
       },
       [](const Battery& b) {
         EXPECT_TRUE(b.HasWarnLevel && b.AtWarnLevel);
         EXPECT_FALSE(b.HasCriticalLevel);
         EXPECT_TRUE(b.ExternalPower);
         EXPECT_FALSE(b.IsCharging);
       }},
      {"voltage and amperage fall back in order",
       [](RawData& r) { r.BatteryReg = Dictionary{{"AppleRawBatteryVoltage", 3876}, {"Amperage", -1274}}; },
       [](const Battery& b) {
         // With no Voltage key, the raw voltage is read. A negative amperage stays negative.
         EXPECT_EQ(b.VoltageMV, 3876);
         EXPECT_EQ(b.AmperageMA, -1274);
       }},
      {"a charge level outside 0 to 100 gives way to lockdown's",
       [](RawData& r) {
         // 4095 lies outside 0 to 100, so lockdown's 64 is used.
         r.BatteryReg = Dictionary{{"CurrentCapacity", 4095}};
         r.Domains["com.apple.mobile.battery"] = Dictionary{{"BatteryCurrentCapacity", 64}};
       },
       [](const Battery& b) {
         EXPECT_TRUE(b.HasCurrentLevel);
         EXPECT_EQ(b.CurrentPercent, 64);
       }},
      {"the gas gauge's count stands beside the IORegistry's",
       [](RawData& r) {
         r.BatteryReg = Dictionary{{"CycleCount", 250}};
         r.DiagAll = Dictionary{{"GasGauge", Dictionary{{"CycleCount", 248}}}};
       },
       [](const Battery& b) {
         // The IORegistry's 250 stays the cycle count, and the gauge's 248 is kept beside it.
         EXPECT_EQ(b.CycleCount, 250);
         EXPECT_TRUE(b.HasGaugeCycles);
         EXPECT_EQ(b.GaugeCycleCount, 248);
       }},
      {"the gas gauge's count is the count when the IORegistry has none",
       [](RawData& r) {
         r.BatteryReg = Dictionary{{"DesignCapacity", 3110}};
         r.DiagAll = Dictionary{{"GasGauge", Dictionary{{"CycleCount", 248}}}};
       },
       [](const Battery& b) {
         EXPECT_TRUE(b.HasCycleCount);
         EXPECT_EQ(b.CycleCount, 248);
       }},
      {"a gas gauge alone: capacity in mAh only above 100",
       [](RawData& r) {
         // With no IORegistry entry, the gauge's FullChargeCapacity of 100 is not taken as mAh,
         // and the gauge gives no serial.
         r.BatteryReg.reset();
         r.DiagAll = Dictionary{{"GasGauge", Dictionary{{"CycleCount", 275}, {"DesignCapacity", 1751},
                                                        {"FullChargeCapacity", 100}}}};
       },
       [](const Battery& b) {
         EXPECT_EQ(b.CycleCount, 275);
         EXPECT_EQ(b.DesignCapacity, 1751);
         EXPECT_FALSE(b.HasMax);
         EXPECT_TRUE(b.Serial.empty());
       }},
      {"the lockdown domain alone gives a charge level",
       [](RawData& r) {
         r.BatteryReg.reset();
         // The lockdown domain alone gives presence, the charge level and charging, and nothing
         // else.
         r.Domains["com.apple.mobile.battery"] =
             Dictionary{{"BatteryCurrentCapacity", 87}, {"BatteryIsCharging", true}};
       },
       [](const Battery& b) {
         EXPECT_TRUE(b.Present);
         EXPECT_TRUE(b.HasCurrentLevel);
         EXPECT_EQ(b.CurrentPercent, 87);
         EXPECT_TRUE(b.IsCharging);
         EXPECT_FALSE(b.HasCycleCount || b.HasDesign || b.HasMax);
       }},
      {"an empty IORegistry entry is still a battery",
       [](RawData& r) { r.BatteryReg = Dictionary{}; },
       [](const Battery& b) {
         EXPECT_TRUE(b.Present);
         EXPECT_EQ(b.Health(), 0);
       }},
  };
}

// Each case must still yield a battery, or ASSERT_TRUE stops the loop.
TEST_F(BatteryTest, MergesTheSourcesByPriority) {
  for (const ParseCase& c : parseCases()) {
    SCOPED_TRACE(c.name);
    RawData raw = iPhone11();
    c.change(raw);
    std::optional<Battery> b = parseBattery(raw);
    ASSERT_TRUE(b);
    c.expect(*b);
  }
}

TEST_F(BatteryTest, NoSourceMeansNoBattery) {
  RawData raw;
  // A lockdown domain without a charge level is no source. Neither is a GasGauge that is not a
  // dictionary.
  raw.Domains["com.apple.mobile.battery"] = Dictionary{{"BatteryIsCharging", true}};
  EXPECT_FALSE(parseBattery(raw));
  raw.DiagAll = Dictionary{{"GasGauge", "Success"}};  // not a dictionary
  EXPECT_FALSE(parseBattery(raw));
}

TEST_F(BatteryTest, IdentifyNamesTheMakerAndTheCellDate) {
  Battery b;
  b.Serial = kCellOf2023;
  // identify fills Maker and Made from Serial, with the maker's name in the given language.
  b.identify("en", kNow);
  EXPECT_EQ(b.Maker, "SUNWODA");
  EXPECT_EQ(b.Made, sys_days{2023y / March / 6});
  b.identify("zh-Hans", kNow);
  EXPECT_EQ(b.Maker, "深圳欣旺达");

  b.Serial = "ZZ1";  // unknown maker, too short to date
  b.identify("en", kNow);
  EXPECT_EQ(b.Maker, "");
  EXPECT_TRUE(IsZero(b.Made));
}

// The original cell of a 2015 phone, read in 2025: its year digit 5 is 2015
// once the phone's own date is known, not 2025.
TEST_F(BatteryTest, TheDevicesDateKeepsTheCellInItsDecade) {
  Battery b;
  b.Serial = "F5D5273ABCD1234K";  // year digit 5, week 27, Wednesday
  // isoDate takes an ISO year, week and weekday. With the device's date, the cell's year digit
  // lands in 2015; without it, the digit is read relative to now, giving 2025.
  const Time madeIn2015 = isoDate(2015, 30, 7);
  b.identify("en", sys_days{2025y / September / 1}, madeIn2015);
  EXPECT_EQ(b.Made, isoDate(2015, 27, 3));
  b.identify("en", sys_days{2025y / September / 1});
  EXPECT_EQ(b.Made, isoDate(2025, 27, 3));
}

TEST_F(BatteryTest, HealthPrefersTheGaugeThenTheLogAndRates) {
  Battery b;
  // A default battery has no figure: empty text and Unknown.
  EXPECT_EQ(b.Rating("en"), (std::pair<std::string, Status>{"", Status::Unknown}));
  b.HealthPercent = 79.6;
  EXPECT_EQ(b.Rating("en"), (std::pair<std::string, Status>{"Worn", Status::Warn}));
  // LogHealth 80 takes precedence over the computed 79.6 and passes. The German rating gives the
  // same status.
  b.LogHealth = 80;
  EXPECT_EQ(b.Health(), 80);
  EXPECT_EQ(b.Rating("de").second, Status::Pass);
  // The gauge's SystemHealth beats the log's figure.
  b.SystemHealth = 91;
  EXPECT_EQ(b.Health(), 91);
}

// ---- The analytics log.

TEST_F(BatteryTest, TheLogFillsWhatTheLiveSourcesLack) {
  RawData raw = iPhone11();
  raw.BatteryReg->erase("CycleCount");
  // With no live cycle count, the 3-day-old log supplies 301 and sets CyclesFromLog. Its 125
  // metric is taken too.
  raw.Analytics =
      analyticsLog(kNow - days(3), {{"MaximumCapacityPercent", 88}, {"CycleCount", 301}, {"BatteryHealthMetric", 125}});
  Outcome r = run(raw);
  ASSERT_TRUE(r.battery);
  EXPECT_EQ(r.battery->LogHealth, 88);
  EXPECT_EQ(r.battery->LogCycles, 301);
  EXPECT_TRUE(r.battery->CyclesFromLog);
  EXPECT_EQ(r.battery->CycleCount, 301);
  EXPECT_EQ(r.battery->ResistanceMetric, 125);
  EXPECT_EQ(r.battery->LogFile, "/Analytics-2025-02-14-081500.ips.ca.synced");

  // A live count and metric stay; a log health out of the window is dropped.
  raw = iPhone11();
  (*raw.BatteryReg)["BatteryHealthMetric"] = 140;
  raw.Analytics =
      analyticsLog(kNow, {{"MaximumCapacityPercent", 0}, {"CycleCount", 240}, {"BatteryHealthMetric", 125}});
  r = run(raw);
  EXPECT_EQ(r.battery->LogHealth, 0);
  EXPECT_EQ(r.battery->CycleCount, 250);
  EXPECT_FALSE(r.battery->CyclesFromLog);
  EXPECT_EQ(r.battery->ResistanceMetric, 140);

  // A log of the battery fitted before keeps its values, but lends none.
  raw = iPhone11();
  // The log's 612 cycles exceed the live 250, so LogPredates is set. The 78 is kept in LogHealth,
  // but Health() uses the computed 93.247 and no metric is taken.
  raw.Analytics =
      analyticsLog(kNow, {{"MaximumCapacityPercent", 78}, {"CycleCount", 612}, {"BatteryHealthMetric", 2412}});
  r = run(raw);
  EXPECT_TRUE(r.battery->LogPredates);
  EXPECT_EQ(r.battery->LogHealth, 78);
  EXPECT_EQ(r.battery->ResistanceMetric, 0);
  EXPECT_NEAR(r.battery->Health(), 93.247, 0.001);
}

TEST_F(BatteryTest, AFailedLogSearchBecomesANote) {
  RawData raw = iPhone11();
  // The failed search becomes LogNote, which is appended to the health detail.
  raw.AnalyticsErr = services::ErrNoAnalyticsLogs;
  Outcome r = run(raw);
  ASSERT_TRUE(r.battery);
  EXPECT_EQ(r.battery->LogNote, "The device holds no analytics logs");
  EXPECT_EQ(r.find("Battery health")->Detail,
            "Computed from the full charge capacity of 2900 mAh and the design capacity of 3110 mAh; may differ "
            "slightly from Settings. The device holds no analytics logs");
}

// ---- The checks.

struct CheckCase {
  const char* name;
  std::function<void(RawData&)> change;
  const char* title;
  Status status;
  std::string value;
  std::string detail;
  // Set only where a case needs the device's date, as identity would give it.
  std::optional<SerialDate> mfg = std::nullopt;
};

const std::string kBelow80 = "Below 80%: replacing the battery is advised";

std::vector<CheckCase> healthCases() {
  auto capacity = [](int64_t max, int64_t design) {
    return [=](RawData& r) {
      (*r.BatteryReg)["NominalChargeCapacity"] = max;
      (*r.BatteryReg)["DesignCapacity"] = design;
    };
  };
  // Worked values: 2476 / 3110 = 79.61 shows 79.6%; 2487 / 3110 = 79.97 shows 79.9%, cut and not
  // rounded to 80; 2470 / 3110 = 79.42 shows 79%; 2488 / 3110 is exactly 80 and passes.
  return {
      // A figure below 80 never shows as 80: it keeps a decimal, cut.
      {"79.6 % shows as 79.6% and is worn", capacity(2476, 3110), "Battery health", Status::Warn, "79.6%",
       "Computed from the full charge capacity of 2476 mAh and the design capacity of 3110 mAh; may differ slightly "
       "from Settings. " + kBelow80},
      {"79.97 % shows as 79.9%", capacity(2487, 3110), "Battery health", Status::Warn, "79.9%",
       "Computed from the full charge capacity of 2487 mAh and the design capacity of 3110 mAh; may differ slightly "
       "from Settings. " + kBelow80},
      {"79.4 % rounds to 79%", capacity(2470, 3110), "Battery health", Status::Warn, "79%",
       "Computed from the full charge capacity of 2470 mAh and the design capacity of 3110 mAh; may differ slightly "
       "from Settings. " + kBelow80},
      {"80.0 % passes", capacity(2488, 3110), "Battery health", Status::Pass, "80%",
       "Computed from the full charge capacity of 2488 mAh and the design capacity of 3110 mAh; may differ slightly "
       "from Settings"},
      {"the gauge's figure, with the computed one beside it",
       [](RawData& r) { (*r.BatteryReg)["MaximumCapacityPercent"] = 79; }, "Battery health", Status::Warn, "79%",
       "The maximum capacity the battery's gas gauge reports; computed from the capacity, about 93.2% (2900 / 3110 "
       "mAh). " + kBelow80},
      {"a gauge figure of 0 falls back to the log",
       [](RawData& r) {
         (*r.BatteryReg)["MaximumCapacityPercent"] = 0;
         // The gauge's 0 is no figure, so the log's 87, from 2025-02-15, shows with the computed
         // 93.2% beside it.
         r.Analytics = analyticsLog(kNow - days(14), {{"MaximumCapacityPercent", 87}});
       },
       "Battery health", Status::Pass, "87%",
       "The maximum capacity in the system's analytics log, as Settings > Battery Health shows it (logged "
       "2025-02-15); computed from the capacity, about 93.2% (2900 / 3110 mAh)"},
      {"a log 15 days old may not be current",
       [](RawData& r) {
         r.BatteryReg->erase("NominalChargeCapacity");
         // With no capacity there is no computed figure. At 15 days old the detail adds the
         // record's age.
         r.Analytics = analyticsLog(kNow - days(15), {{"MaximumCapacityPercent", 87}});
       },
       "Battery health", Status::Pass, "87%",
       "The maximum capacity in the system's analytics log, as Settings > Battery Health shows it (logged "
       "2025-02-14). That record is 15 days old and may not be current"},
      {"a log that counted more cycles describes the battery fitted before",
       [](RawData& r) {
         // 612 log cycles exceed the live 250, so the log's 78 is not used and the computed 93.247
         // shows as 93%.
         r.Analytics = analyticsLog(kNow - days(37), {{"MaximumCapacityPercent", 78}, {"CycleCount", 612}});
       },
       "Battery health", Status::Pass, "93%",
       "Computed from the full charge capacity of 2900 mAh and the design capacity of 3110 mAh; may differ slightly "
       "from Settings"},
      {"an implausible ratio is no health",
       capacity(2900, 10), "Battery health", Status::Unknown, "",
       "The full charge capacity of 2900 mAh and the design capacity of 10 mAh give no plausible health"},
      {"no capacity", [](RawData& r) { r.BatteryReg->erase("NominalChargeCapacity"); }, "Battery health",
       Status::Unknown, "", "The battery's capacity was not read"},
  };
}

std::vector<CheckCase> cycleCases() {
  auto cycles = [](const char* productType, int64_t count) {
    return [=](RawData& r) {
      // The model sets the rated count: 500 for iPhone12,1 and 1000 for iPhone15,4, by the
      // expected texts.
      r.Root["ProductType"] = productType;
      (*r.BatteryReg)["CycleCount"] = count;
    };
  };
  const std::string past500 =
      "Past the 500 full charge cycles Apple rates the battery to keep 80% of its capacity through";
  // Exactly the rated count passes; one more is Info. English counts of four digits get a
  // thousands comma.
  return {
      {"2019 model at 500", cycles("iPhone12,1", 500), "Charge cycles", Status::Pass, "500", ""},
      {"2019 model at 501", cycles("iPhone12,1", 501), "Charge cycles", Status::Info, "501", past500},
      {"2023 model at 999", cycles("iPhone15,4", 999), "Charge cycles", Status::Pass, "999", ""},
      {"2023 model at 1000", cycles("iPhone15,4", 1000), "Charge cycles", Status::Pass, "1,000", ""},
      {"2023 model at 1001", cycles("iPhone15,4", 1001), "Charge cycles", Status::Info, "1,001",
       "Past the 1000 full charge cycles Apple rates the battery to keep 80% of its capacity through"},
      {"unknown model never past its rating", cycles("iPhone99,9", 4000), "Charge cycles", Status::Pass, "4,000", ""},
      {"from the log", [](RawData& r) {
         r.BatteryReg->erase("CycleCount");
         // 20 days before kNow is 2025-02-09. 612 is past 500, so the rating note comes before the
         // log note.
         r.Analytics = analyticsLog(kNow - days(20), {{"CycleCount", 612}});
       },
       "Charge cycles", Status::Info, "612",
       past500 + ". Not read from the gas gauge; from the system's analytics log (2025-02-09)"},
      {"not read", [](RawData& r) { r.BatteryReg->erase("CycleCount"); }, "Charge cycles", Status::Unknown, "", ""},
      {"IORegistry and gas gauge disagree",
       [](RawData& r) { r.DiagAll = Dictionary{{"GasGauge", Dictionary{{"CycleCount", 248}}}}; },
       "Battery data consistency", Status::Info, "Inconsistent",
       "The IORegistry counts 250 cycles, the diagnostics' gas gauge 248: the sources disagree"},
  };
}

std::vector<CheckCase> originCases() {
  auto logged = [](int64_t count) {
    // The log is 30 days old, dated 2025-01-30, so its count is compared with the live 250.
    return [=](RawData& r) { r.Analytics = analyticsLog(kNow - days(30), {{"CycleCount", count}}); };
  };
  const std::string noDeviceDate = "The device's serial number gives no manufacturing date";
  const std::string newerCell =
      "The battery's serial number dates it to about 2023-03-06, after the device (about 2019-09-22), so it was "
      "fitted later";
  // A log count above 250 means a replacement; 240 and 250 are not lower than the live count, so
  // they show no sign. A design capacity of 3600 is 15.8% above 3110, while 3000 is 3.5% below it,
  // inside 5%.
  return {
      {"a log counted more cycles than now", logged(300), "Battery origin", Status::Warn, "Likely replaced",
       "The analytics log of 2025-01-30 counted 300 cycles, the battery now has 250: it was replaced since"},
      {"a cell made after the device",
       [](RawData& r) { (*r.BatteryReg)["Serial"] = kCellOf2023; }, "Battery origin", Status::Warn,
       "Likely replaced", newerCell, kMade2019},
      {"both findings",
       [](RawData& r) {
         (*r.BatteryReg)["Serial"] = kCellOf2023;
         r.Analytics = analyticsLog(kNow - days(30), {{"CycleCount", 300}});
       },
       "Battery origin", Status::Warn, "Likely replaced",
       "The analytics log of 2025-01-30 counted 300 cycles, the battery now has 250: it was replaced since. " + newerCell,
       kMade2019},
      // The factory record names another battery: "No signs found" would
      // contradict the battery's own factory check.
      {"the factory record names another battery",
       [](RawData& r) { r.SysCfg = syscfg::Entries{{"Batt", sysBytes("F5D8052A9PMHK7QA1")}}; }, "Battery origin",
       Status::Warn, "Likely replaced",
       "The factory record names the battery F5D8052A9PMHK7QA1, the battery now reports " + std::string(kCellOf2019) +
           ": it is not the battery fitted at the factory",
       kMade2019},
      {"the factory record names this battery, in other letter case",
       [](RawData& r) { r.SysCfg = syscfg::Entries{{"Batt", sysBytes(lower(kCellOf2019))}}; }, "Battery origin",
       Status::Pass, "No signs found", "the cell was not made after the device", kMade2019},
      // An aftermarket cell reports its own label: measured against it, its
      // health looks fine, so the label itself is the finding.
      {"a design capacity far from the genuine cell's",
       [](RawData& r) {
         (*r.BatteryReg)["DesignCapacity"] = 3600;
         (*r.BatteryReg)["NominalChargeCapacity"] = 3550;
       },
       "Battery origin", Status::Warn, "Likely replaced",
       "The battery reports a design capacity of 3600 mAh, the model's genuine cell has 3110 mAh: it is no genuine "
       "cell of this model, and its health is measured against its own label",
       kMade2019},
      {"a design capacity within 5 % of the genuine cell's", [](RawData& r) { (*r.BatteryReg)["DesignCapacity"] = 3000; },
       "Battery origin", Status::Pass, "No signs found", "the cell was not made after the device", kMade2019},
      {"a model without a known genuine capacity",
       [](RawData& r) {
         // For this model the 3600 mAh label is not compared, so there is no sign.
         r.Root["ProductType"] = "iPhone7,2";
         (*r.BatteryReg)["DesignCapacity"] = 3600;
       },
       "Battery origin", Status::Pass, "No signs found", "the cell was not made after the device", kMade2019},
      {"both comparisons ran", logged(240), "Battery origin", Status::Pass, "No signs found",
       "No record of a replacement found: no cycle count lower than an earlier log, no cell made after the device. " +
           kGenuineWhere,
       kMade2019},
      {"only the cycles compared", logged(250), "Battery origin", Status::Pass, "No signs found",
       "No record of a replacement found: the cycle count is not lower than in the analytics log of 2025-01-30. The "
       "cell's date was not compared. " + noDeviceDate + ". " + kGenuineWhere},
      {"only the dates compared", [](RawData&) {}, "Battery origin", Status::Pass, "No signs found",
       "No record of a replacement found: the cell was not made after the device (about 2019-09-22). The cycle count "
       "was not compared. No analytics log with a cycle count was read. " + kGenuineWhere,
       kMade2019},
      {"a cycle count and a serial, but nothing to compare them with", [](RawData& r) {
         // No log and no device date: neither comparison can run, so the result is Unknown with
         // both reasons.
         r.AnalyticsErr = services::ErrNoAnalyticsLogs;
       },
       "Battery origin", Status::Unknown, "",
       "The battery could not be compared with earlier records. No analytics log with a cycle count was read. The "
       "device holds no analytics logs. " + noDeviceDate},
      {"the log's count stands in for the live one: no comparison",
       [](RawData& r) {
         // Only the log gives a count, and the serial is gone, so nothing is compared.
         r.BatteryReg->erase("CycleCount");
         r.BatteryReg->erase("Serial");
         r.Analytics = analyticsLog(kNow - days(30), {{"CycleCount", 300}});
       },
       "Battery origin", Status::Unknown, "",
       "The battery could not be compared with earlier records. No cycle count was read from the battery itself. "
       "The battery's serial number was not read",
       kMade2019},
      {"a serial without a date", [](RawData& r) {
         (*r.BatteryReg)["Serial"] = "f5d93853abcd1234k";
         // This lower-case serial gives no date, and there is no live count.
         r.BatteryReg->erase("CycleCount");
       },
       "Battery origin", Status::Unknown, "",
       "The battery could not be compared with earlier records. No cycle count was read from the battery itself. The "
       "battery's serial number gives no date",
       kMade2019},
      {"neither a cycle count nor a serial",
       [](RawData& r) {
         r.BatteryReg->erase("CycleCount");
         r.BatteryReg->erase("Serial");
       },
       "Battery origin", Status::Unknown, "", "The battery's capacity and cycle count were not read", kMade2019},
  };
}

// Each case starts from iPhone11 with mfg from the case. A detail starting with "the cell was not
// made" is matched as part of the detail, so those cases need not spell out the whole sentence.
void expectCases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawData raw = iPhone11();
    c.change(raw);
    Outcome r = run(raw, c.mfg);
    const Check* check = r.find(c.title);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Category, "Battery");
    EXPECT_EQ(check->Status, c.status);
    EXPECT_EQ(check->Value, c.value);
    if (c.detail.starts_with("the cell was not made")) {
      EXPECT_NE(check->Detail.find(c.detail), std::string::npos) << check->Detail;
    } else {
      EXPECT_EQ(check->Detail, c.detail);
    }
    // Every battery check carries this key, whatever the report language.
    EXPECT_EQ(check->CategoryKey, "categoryBattery");
  }
}

TEST_F(BatteryTest, GradesHealth) { expectCases(healthCases()); }
TEST_F(BatteryTest, GradesCyclesAgainstTheRatedCount) { expectCases(cycleCases()); }
TEST_F(BatteryTest, LooksForSignsOfAReplacement) { expectCases(originCases()); }

std::vector<std::string> titles(const Outcome& r) {
  std::vector<std::string> out;
  for (const Check& c : r.checks) out.push_back(c.Title);
  return out;
}

TEST_F(BatteryTest, ChecksComeInOrderAndAgreeingCountsAddNone) {
  RawData raw = iPhone11();
  EXPECT_EQ(titles(run(raw)), (std::vector<std::string>{"Battery health", "Charge cycles", "Battery origin"}));
  raw.DiagAll = Dictionary{{"GasGauge", Dictionary{{"CycleCount", 248}}}};
  // 248 from the gauge against the IORegistry's 250 inserts the consistency check right after
  // health.
  EXPECT_EQ(titles(run(raw)), (std::vector<std::string>{"Battery health", "Battery data consistency", "Charge cycles",
                                                        "Battery origin"}));
}

TEST_F(BatteryTest, WithoutABatteryOneCheckSaysSo) {
  // Empty raw data: no battery and one Unknown health check.
  Outcome r = run(RawData{});
  EXPECT_FALSE(r.battery);
  ASSERT_EQ(r.checks.size(), 1u);
  EXPECT_EQ(r.checks[0].Title, "Battery health");
  EXPECT_EQ(r.checks[0].Status, Status::Unknown);
  EXPECT_EQ(r.checks[0].Detail, "Could not read the battery");
}

TEST_F(BatteryTest, ALockdownOnlyBatteryIsUnknownThroughout) {
  RawData raw;
  raw.Root = Dictionary{{"ProductType", "iPhone12,1"}};
  raw.Domains["com.apple.mobile.battery"] = Dictionary{{"BatteryCurrentCapacity", 54}};
  // Only a charge level is read, so all three checks are Unknown, even with the device's date
  // given.
  Outcome r = run(raw, kMade2019);
  ASSERT_TRUE(r.battery);
  EXPECT_EQ(r.battery->CurrentPercent, 54);
  ASSERT_EQ(r.checks.size(), 3u);
  for (const Check& c : r.checks) EXPECT_EQ(c.Status, Status::Unknown) << c.Title;
  EXPECT_EQ(r.checks[0].Detail, "The battery's capacity was not read");
  EXPECT_EQ(r.checks[2].Detail, "The battery's capacity and cycle count were not read");
}

TEST_F(BatteryTest, ALogAloneMakesABattery) {
  RawData raw;
  raw.Root = Dictionary{{"ProductType", "iPhone14,5"}};
  // Two days before kNow is 2025-02-27, the date the cycles detail shows.
  raw.Analytics = analyticsLog(kNow - days(2), {{"MaximumCapacityPercent", 91}, {"CycleCount", 212}});
  Outcome r = run(raw);
  ASSERT_TRUE(r.battery);
  EXPECT_TRUE(r.battery->Present);
  EXPECT_TRUE(r.battery->CyclesFromLog);
  ASSERT_EQ(titles(r), (std::vector<std::string>{"Battery health", "Charge cycles", "Battery origin"}));
  EXPECT_EQ(r.checks[0].Value, "91%");
  EXPECT_EQ(r.checks[0].Status, Status::Pass);
  EXPECT_EQ(r.checks[1].Value, "212");
  EXPECT_EQ(r.checks[1].Detail, "Not read from the gas gauge; from the system's analytics log (2025-02-27)");
  EXPECT_EQ(r.checks[2].Status, Status::Unknown);

  // A log without usable values makes none.
  raw.Analytics = analyticsLog(kNow, {{"MaximumCapacityPercent", 0}, {"BatteryHealthMetric", 125}});
  EXPECT_FALSE(run(raw).battery);
}

// A capture chooses its own time and its log's date: the latest time there
// is and a log from just before 1970 once overflowed the log's age.
TEST_F(BatteryTest, LogAgeAtTheEndsOfTimeDoesNotOverflow) {
  RawData raw;
  raw.Root = Dictionary{{"ProductType", "iPhone14,5"}};
  // One nanosecond before the epoch, analysed at the largest time there is.
  raw.Analytics = analyticsLog(Time(nanoseconds(-1)), {{"MaximumCapacityPercent", 91}});
  const Report report = Analyze(raw, Time(Time::duration::max()), "en");
  ASSERT_FALSE(report.Checks.empty());
  const Check* health = nullptr;
  for (const Check& c : report.Checks) health = c.Title == "Battery health" ? &c : health;
  ASSERT_NE(health, nullptr);
  // With a 64-bit nanosecond clock, that span is about 106,751.99 days, so the age must show as
  // 106,751 days and not wrap.
  EXPECT_NE(health->Detail.find("106,751 days"), std::string::npos) << health->Detail;
}

TEST_F(BatteryTest, TextsFollowTheReportLanguage) {
  RawData raw = iPhone11();
  (*raw.BatteryReg)["NominalChargeCapacity"] = 2476;
  (*raw.BatteryReg)["CycleCount"] = 1234;
  Outcome de = run(raw, std::nullopt, "de");
  // German uses a decimal comma with a space before %, a period as the thousands separator, and
  // translated titles and category.
  EXPECT_EQ(de.find("Batteriezustand")->Value, "79,6 %");
  EXPECT_EQ(de.find("Ladezyklen")->Value, "1.234");
  EXPECT_EQ(de.find("Ladezyklen")->Category, "Batterie");
  Outcome zh = run(raw, std::nullopt, "zh-Hans");
  // Chinese keeps 79.6% as in English and the same Warn.
  EXPECT_EQ(zh.find("电池健康")->Value, "79.6%");
  EXPECT_EQ(zh.find("电池健康")->Status, Status::Warn);
}

}  // namespace
}  // namespace inspect
