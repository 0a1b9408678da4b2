// "Since the last inspection": what the comparison of two inspections of
// one phone adds to the report.
#include <gtest/gtest.h>

#include <algorithm>

#include "history/since_last.h"
#include "inspect/report/mask.h"
#include "inspect/text/time_text.h"

namespace history {
namespace {

using inspect::Status;

Inspection earlier() {
  Inspection in;
  in.ID = 41;
  in.Time = inspect::Time(std::chrono::seconds(1741255800));
  in.Station = "desk-2";
  in.Device.IOSVersion = "18.3";
  in.Device.Name = "Anna’s iPhone";
  in.Checks = {{"categorySecurity", "checkFindMy", Status::Pass, "Off"},
               {"categorySecurity", "checkSupervision", Status::Unknown, ""},
               {"categorySecurity", "checkMDM", Status::Pass, "None found"}};
  in.Battery = {91.0, 310, "F8Y33516A7N0000RRD"};
  in.Parts = {{"partPanel", "G9P3412AB5C0000TQ"}, {"partCoverGlass", "FXC33410ZQ20000V8"},
              {"partBattery", "F8Y33516A7N0000RRD"}, {"partTouch", "2265390164871529921"}};
  return in;
}

// A report with one check in each of three categories, as Analyze would
// order them.
inspect::Report report(const std::string& lang) {
  inspect::Report r;
  r.Lang = lang;
  r.Checks = {inspect::KeyedCheck(lang, "categoryBasic", "checkModel", Status::Pass, "iPhone 15"),
              inspect::KeyedCheck(lang, "categorySecurity", "checkFindMy", Status::Pass),
              inspect::KeyedCheck(lang, "categoryBattery", "checkBatteryHealth", Status::Pass, "91%")};
  r.Sections = {inspect::Section{"Hardware", "", {}}};
  return r;
}

std::vector<std::string> titleKeys(const inspect::Report& r) {
  std::vector<std::string> keys;
  for (const inspect::Check& c : r.Checks) keys.push_back(c.TitleKey);
  return keys;
}

const inspect::Check* find(const inspect::Report& r, std::string_view titleKey) {
  auto it = std::find_if(r.Checks.begin(), r.Checks.end(), [&](const inspect::Check& c) { return c.TitleKey == titleKey; });
  return it == r.Checks.end() ? nullptr : &*it;
}

TEST(SinceLast, NothingChangedIsOnePassingCheckAndTheSectionNamesTheEarlierInspection) {
  inspect::Report r = report("en");
  AddSinceLast(r, earlier(), earlier());
  EXPECT_EQ(titleKeys(r), (std::vector<std::string>{"checkModel", "checkSinceLast", "checkFindMy", "checkBatteryHealth"}));
  EXPECT_EQ(find(r, "checkSinceLast")->Status, Status::Pass);
  EXPECT_EQ(r.VerdictCode(), "clean");
  ASSERT_EQ(r.Sections.size(), 2u);
  const inspect::Section& s = r.Sections.front();
  EXPECT_EQ(s.Title, "Since the last inspection");
  ASSERT_GE(s.Fields.size(), 4u);
  EXPECT_EQ(s.Fields[0].Value, inspect::LocalDateTime(earlier().Time));
  EXPECT_EQ(s.Fields[1].Value, "desk-2");
  EXPECT_EQ(s.Fields[2].Value, "41");
  EXPECT_EQ(r.Previous, (inspect::PreviousInspection{41, earlier().Time, "desk-2", {}}));
  auto json = r.JSON();
  ASSERT_TRUE(json.ok());
  EXPECT_NE(json->find("\"PreviousInspection\": {\n    \"ID\": 41,"), std::string::npos) << *json;
}

// The return case: a new battery and display fitted, the phone locked to
// an account, iOS put back, and the phone renamed.
TEST(SinceLast, ChangesWarnOrInformInTheirCategories) {
  Inspection now = earlier();
  now.ID = 0;
  now.Parts["partPanel"] = "G9P5023CD7E0000RR";
  now.Parts["partCoverGlass"] = "fxc33410zq20000v8";  // the same serial in other case
  now.Parts.erase("partTouch");                      // not read this time: no finding
  now.Parts["partBattery"] = now.Battery.Serial = "F8Y50231B2K0000RRM";
  now.Battery.Cycles = 3;
  now.Checks[0].Status = Status::Warn;  // Activation Lock on
  now.Checks[1].Status = Status::Warn;  // supervised, but unknown before: not judged
  now.Device.IOSVersion = "18.2.1";
  now.Device.Name = "iPhone";
  for (const std::string lang : {"en", "de", "zh-Hans"}) {
    inspect::Report r = report(lang);
    AddSinceLast(r, now, earlier());
    EXPECT_EQ(titleKeys(r), (std::vector<std::string>{"checkModel", "checkIOSSinceLast", "checkNameSinceLast",
                                                       "checkFindMy", "checkSecuritySinceLast", "checkBatteryHealth",
                                                       "checkBatterySinceLast", "checkPartsSinceLast"}))
        << lang;
    EXPECT_EQ(r.VerdictCode(), "attention");
    for (const char* key : {"checkIOSSinceLast", "checkSecuritySinceLast", "checkBatterySinceLast", "checkPartsSinceLast"}) {
      EXPECT_EQ(find(r, key)->Status, Status::Warn) << key;
    }
    EXPECT_EQ(find(r, "checkNameSinceLast")->Status, Status::Info);
    EXPECT_EQ(find(r, "checkPartsSinceLast")->CategoryKey, "categoryParts");
    // Every text is in the report's language: no key is left unformatted.
    for (const inspect::Check& c : r.Checks) {
      EXPECT_EQ(c.Title.find("SinceLast"), std::string::npos) << lang << " " << c.Title;
      EXPECT_EQ(c.Value.find("sinceLast"), std::string::npos) << lang << " " << c.Value;
    }
    if (lang == "en") {
      EXPECT_EQ(find(r, "checkPartsSinceLast")->Value, "1 part with another serial number");
      EXPECT_NE(find(r, "checkPartsSinceLast")->Detail.find("Display panel record: G9P3412AB5C0000TQ → G9P5023CD7E0000RR"),
                std::string::npos);
      EXPECT_EQ(find(r, "checkSecuritySinceLast")->Value, "Turned on since: Activation Lock");
      EXPECT_EQ(find(r, "checkIOSSinceLast")->Value, "Older than before: 18.3 → 18.2.1");
    }
    // Hiding serial numbers hides the earlier ones the comparison shows.
    const std::string masked = inspect::Masked(r).Text();
    for (const char* serial : {"G9P3412AB5C0000TQ", "G9P5023CD7E0000RR", "F8Y33516A7N0000RRD", "F8Y50231B2K0000RRM"}) {
      EXPECT_NE(r.Text().find(serial), std::string::npos) << serial;
      EXPECT_EQ(masked.find(serial), std::string::npos) << lang << " " << serial;
    }
  }
}

TEST(SinceLast, BatteryCountsAndVersionsTable) {
  struct Case {
    std::string serialNow;
    std::optional<int64_t> cyclesNow;
    std::string iosNow;
    std::vector<std::string> want;  // the comparison's checks, by title key
  };
  for (const Case& c : {
           Case{"F8Y33516A7N0000RRD", 309, "18.3", {"checkBatterySinceLast"}},  // same battery, count reset
           Case{"", 12, "18.3", {"checkBatterySinceLast"}},  // serial unread, fewer cycles all the same
           Case{"F8Y33516A7N0000RRD", std::nullopt, "18.3.0", {"checkSinceLast"}},  // "18.3" is "18.3.0"
           Case{"F8Y33516A7N0000RRD", 400, "18.10", {"checkIOSSinceLast"}},         // 10 after 3, not before
           Case{"F8Y33516A7N0000RRD", 400, "18.3-beta", {"checkSinceLast"}},  // no version to compare
       }) {
    Inspection now = earlier();
    now.Battery.Serial = c.serialNow;
    now.Battery.Cycles = c.cyclesNow;
    now.Device.IOSVersion = c.iosNow;
    inspect::Report r = report("en");
    AddSinceLast(r, now, earlier());
    std::vector<std::string> added = titleKeys(r);
    std::erase_if(added, [](const std::string& k) { return !k.ends_with("SinceLast"); });
    EXPECT_EQ(added, c.want) << c.serialNow << " " << c.iosNow;
  }
}

}  // namespace
}  // namespace history
