// Cellular checks (baseband, SIM card), the Setup Assistant check and the
// list of things to check by hand.
#include <gtest/gtest.h>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

using S = Status;

// One check flattened to the five fields the tests compare; the defaulted == lets a whole list of
// checks be compared in a single EXPECT_EQ.
struct Got {
  std::string category;
  std::string title;
  S status;
  std::string value;
  std::string detail;
  bool operator==(const Got&) const = default;
};
// Lets gtest print a Got when a comparison fails, with the status spelled out through StatusString
// rather than shown as a number.
std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "{" << g.category << ", " << g.title << ", " << StatusString(g.status) << ", " << g.value << ", "
            << g.detail << "}";
}

// Builds RawData from root and the given domains, makes an analysis at a default Time in lang,
// runs only the one member step passed in, and returns the checks it recorded, in their order.
std::vector<Got> run(const plistx::Dictionary& root, void (analysis::*step)(), std::string_view lang = "en",
                     std::map<std::string, plistx::Dictionary> domains = {}) {
  RawData raw;
  raw.Root = root;
  raw.Domains = std::move(domains);
  analysis a = newAnalysis(raw, Time{}, lang);
  (a.*step)();
  std::vector<Got> out;
  // Only these five fields take part in the comparisons, so the tests pin category, title, status,
  // value and detail and nothing else of a Check.
  for (const Check& c : a.r.Checks) out.push_back({c.Category, c.Title, c.Status, c.Value, c.Detail});
  return out;
}

// Shared by both Fail cases below: telephony may be shown by TelephonyCapability or by an IMEI
// alone, and either way a missing version gives this same detail.
const std::string kMissing =
    "A cellular device that reports no baseband version: its baseband may be faulty or missing, or the logic board "
    "was repaired";

// Traced cases: " 1.01.19 " is trimmed to "1.01.19"; with no BasebandStatus the check still
// passes; BBInfoNotAvailable warns but keeps the version; no version fails as "Not read" even when
// the status is fine; TelephonyCapability false outweighs a version and an IMEI and gives no check
// at all.
TEST(Baseband, EachOutcome) {
  struct Case {
    const char* name;
    plistx::Dictionary root;
    std::vector<Got> want;
  } cases[] = {
      {"ready",
       {{"TelephonyCapability", true}, {"BasebandVersion", "7.80.04"}, {"BasebandStatus", "BBInfoAvailable"}},
       {{"Cellular", "Baseband", S::Pass, "7.80.04", ""}}},
      {"no status",
       {{"TelephonyCapability", true}, {"BasebandVersion", " 1.01.19 "}},
       {{"Cellular", "Baseband", S::Pass, "1.01.19", ""}}},
      {"not ready",
       {{"TelephonyCapability", true}, {"BasebandVersion", "7.03.00"}, {"BasebandStatus", "BBInfoNotAvailable"}},
       {{"Cellular", "Baseband", S::Warn, "7.03.00",
         "BasebandStatus = BBInfoNotAvailable: the baseband's information is not fully ready"}}},
      {"missing though the status is fine",
       {{"TelephonyCapability", true}, {"BasebandStatus", "BBInfoAvailable"}},
       {{"Cellular", "Baseband", S::Fail, "Not read", kMissing}}},
      {"telephony told by the IMEI",
       {{"InternationalMobileEquipmentIdentity", "359768633538615"}},
       {{"Cellular", "Baseband", S::Fail, "Not read", kMissing}}},
      {"no telephony, though a baseband answers",
       {{"TelephonyCapability", false}, {"BasebandVersion", "7.80.04"}, {"InternationalMobileEquipmentIdentity", "1"}},
       {}},
      {"no telephony, nothing read", {}, {}},
  };
  // The case name is streamed into the failure message, so a failing case is told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(run(c.root, &analysis::cellular), c.want) << c.name;
}

// Known statuses get a short value; of these, only the carrier lock also keeps the raw status as
// its detail. Matching is case-sensitive, so the lowercase spelling and unknown strings are shown
// raw as both value and detail, at Info.
TEST(SIMCard, EachStatus) {
  struct Case {
    const char* status;
    S want;
    const char* value;
    const char* detail;
  } cases[] = {
      {"kCTSIMSupportSIMStatusReady", S::Pass, "Ready", ""},
      {"kCTSIMSupportSIMStatusPINLocked", S::Info, "SIM PIN locked", ""},
      {"kCTSIMSupportSIMStatusNotInserted", S::Info, "No SIM", ""},
      {"kCTSIMSupportSIMStatusOperatorLocked", S::Info, "Blocked by a carrier lock",
       "kCTSIMSupportSIMStatusOperatorLocked"},
      {"kctsimsupportsimstatusready", S::Info, "kctsimsupportsimstatusready", "kctsimsupportsimstatusready"},
      {"SIMBusy", S::Info, "SIMBusy", "SIMBusy"},
      // A bare prefix names no state: shown whole rather than as an empty value.
      {"kCTSIMSupportSIMStatus", S::Info, "kCTSIMSupportSIMStatus", "kCTSIMSupportSIMStatus"},
  };
  for (const Case& c : cases) {
    // A baseband version is present, so the first check is the passing baseband check and the SIM
    // check comes second.
    plistx::Dictionary root{{"TelephonyCapability", true}, {"BasebandVersion", "7.80.04"}, {"SIMStatus", c.status}};
    std::vector<Got> checks = run(root, &analysis::cellular);
    // Stops the case before checks[1] is read if the SIM check is missing.
    ASSERT_EQ(checks.size(), 2u) << c.status;
    EXPECT_EQ(checks[1], (Got{"Cellular", "SIM card", c.want, c.value, c.detail}));
  }
  // No status read: no SIM check, also in other languages.
  plistx::Dictionary root{{"TelephonyCapability", true}, {"BasebandVersion", "7.80.04"}, {"SIMStatus", "  "}};
  // A status of only spaces counts as not read: just the baseband check remains.
  EXPECT_EQ(run(root, &analysis::cellular).size(), 1u);
  root["SIMStatus"] = "kCTSIMSupportSIMStatusPINLocked";
  // Compared through locales::Format so that the test does not hard-code the translated text.
  std::vector<Got> german = run(root, &analysis::cellular, "de");
  EXPECT_EQ(german[1].category, locales::Format("de", "categoryCellular"));
  EXPECT_EQ(german[1].value, locales::Format("de", "simPINLocked"));
}

TEST(Setup, OnlyAnUnfinishedAssistantIsReported) {
  // With done set, SetupDone is placed in the com.apple.PurpleBuddy domain; nullopt leaves that
  // domain out. The root stays empty and only analysis::other runs.
  auto setup = [](std::optional<plistx::Value> done) {
    std::map<std::string, plistx::Dictionary> domains;
    if (done) domains["com.apple.PurpleBuddy"] = plistx::Dictionary{{"SetupDone", *done}};
    return run({}, &analysis::other, "en", domains);
  };
  // Only a real boolean false is reported; true, a missing domain, the string "false" and the
  // integer 0 all give no check.
  EXPECT_EQ(setup(plistx::Value(false)),
            (std::vector<Got>{{"Other", "Setup Assistant", S::Info, "Not finished",
                               "The device is still in activation or the Setup Assistant"}}));
  EXPECT_TRUE(setup(plistx::Value(true)).empty());
  EXPECT_TRUE(setup(std::nullopt).empty());
  EXPECT_TRUE(setup(plistx::Value("false")).empty());
  EXPECT_TRUE(setup(plistx::Value(int64_t{0})).empty());
}

// The biometric name follows the product type: iPhone12,8 and iPhone10,1 get Touch ID, iPhone10,3
// and iPhone16,2 get Face ID, and an iPad or an empty type falls back to "Face ID / Touch ID".
TEST(ManualChecks, SevenLinesNamingTheModelsBiometrics) {
  struct Case {
    const char* productType;
    const char* bio;
  } cases[] = {
      {"iPhone12,8", "Touch ID"},      // a 2020 model with Touch ID
      {"iPhone10,3", "Face ID"},       // a 2017 model with Face ID
      {"iPhone10,1", "Touch ID"},      {"iPhone16,2", "Face ID"},
      {"iPad13,1", "Face ID / Touch ID"}, {"", "Face ID / Touch ID"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = manualChecks("en", c.productType);
    // Stops the case before lines[0] and lines[5] are indexed if the count differs.
    ASSERT_EQ(lines.size(), 7u) << c.productType;
    EXPECT_EQ(lines[0], "Settings > General > About > Parts and Service History: iOS's own verdict on whether the "
                        "display, battery, " +
                            std::string(c.bio) +
                            " and cameras are genuine, which this tool cannot read over the cable; be sure to look at "
                            "it (iOS 15.2 and later, some models)")
        << c.productType;
    EXPECT_EQ(lines[5], "Whether " + std::string(c.bio) +
                            ", True Tone, the cameras, speakers, microphones, buttons and vibration work");
  }
  std::vector<std::string> lines = manualChecks("en", "iPhone10,1");
  EXPECT_EQ(lines[2], locales::Format("en", "manualTrueTone"));
  EXPECT_NE(lines[3].find("https://"), std::string::npos);
  EXPECT_EQ(lines[4], "Settings > General > About > Carrier Lock: it should say “No SIM restrictions”");
  EXPECT_EQ(lines[6], "Exterior: frame, screen scratches, screws, gaps and liquid indicators");

  // Other languages are checked against their locale keys, with bio filled in from bioTouch or
  // bioFace, so the placeholder substitution is what is tested.
  std::vector<std::string> german = manualChecks("de", "iPhone12,8");
  EXPECT_EQ(german[5], locales::Format("de", "manualFunctions", {{"bio", locales::Format("de", "bioTouch")}}));
  std::vector<std::string> chinese = manualChecks("zh-Hans", "iPhone10,3");
  EXPECT_EQ(chinese[0], locales::Format("zh-Hans", "manualPartsHistory", {{"bio", locales::Format("zh-Hans", "bioFace")}}));
}

}  // namespace
}  // namespace inspect
