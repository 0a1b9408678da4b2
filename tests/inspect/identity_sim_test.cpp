// The Basics and Identifiers checks of whole collections from the simulated
// phones, as a buyer of each phone reads them, in every language.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using testing::ShippedPhone;
using S = Status;

// The analysis time is fixed so that any time-dependent check gives the same result on every run.
const Time kNow = std::chrono::sys_days(std::chrono::year(2025) / 6 / 1);

// One check of the Basics or Identifiers category: its English title, its
// status, and (when not empty) its value.
struct Want {
  // This is the English title; the other languages are compared only by order and status.
  std::string title;
  S status;
  // Empty means the value is not compared.
  std::string value = {};
};

class IdentitySimTest : public testing::SimPhoneTest {
 protected:
  // Attaches the named shipped profile as a paired device and collects from Counting(dev). If the
  // attach fails (DeviceID 0) or the collection fails, the result is empty RawData, so the size
  // assertion in expect fails instead of the test reading missing data.
  RawData collect(const std::string& name) {
    usbmux::Device dev = AttachPaired(ShippedPhone(name));
    if (dev.DeviceID == 0) return {};
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << raw.error().Text();
    return raw.ok() ? std::move(*raw) : RawData{};
  }

  // Compares the Basics and Identifiers checks of the phone's report in each
  // language with want: the same checks in the same order and statuses,
  // values as given in English, and no unfilled placeholder anywhere.
  void expect(const std::string& name, const std::vector<Want>& want) {
    SCOPED_TRACE(name);
    // The data is collected once and analyzed per language, so any difference between languages
    // comes from Analyze alone.
    const RawData raw = collect(name);
    for (const char* lang : {"en", "de", "zh-Hans"}) {
      SCOPED_TRACE(lang);
      const Report r = Analyze(raw, kNow, lang);
      // Categories are matched by their localized names, because the checks carry the translated
      // category.
      const std::string basics = locales::Format(lang, "categoryBasic");
      const std::string identity = locales::Format(lang, "categoryIdentity");
      std::vector<const Check*> got;
      for (const Check& c : r.Checks) {
        if (c.Category == basics || c.Category == identity) got.push_back(&c);
      }
      // ASSERT stops this language on a count mismatch; indexing got by want's size would
      // otherwise run past its end.
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].title);
        // Statuses are compared through StatusString so that failures print readable names.
        EXPECT_EQ(StatusString(got[i]->Status), StatusString(want[i].status));
        if (std::string(lang) == "en") {
          EXPECT_EQ(got[i]->Title, want[i].title);
          if (!want[i].value.empty()) {
            EXPECT_EQ(got[i]->Value, want[i].value);
          }
        }
        // A '{' left in the title, value or detail means a locale placeholder was not filled.
        for (const std::string* text : {&got[i]->Title, &got[i]->Value, &got[i]->Detail}) {
          EXPECT_EQ(text->find('{'), std::string::npos) << *text;
        }
      }
    }
  }
};

// Release type is listed here because the profile reports a ReleaseType; the phones without one
// have no such check. There are no address checks, which need a factory record to compare against.
TEST_F(IdentitySimTest, RefurbishedPhoneOnABeta) {
  expect("refurbished-iphone11pro-beta",
         {{"Model", S::Pass, "iPhone 11 Pro (iPhone12,3)"},
          {"Unit type", S::Warn, "Apple Certified Refurbished · FWC22LL/A"},
          {"Sales region", S::Pass, "United States (LL/A)"},
          {"Region consistency", S::Pass},
          {"Production chip", S::Pass},
          {"Internal device", S::Pass},
          {"System version", S::Info, "iOS 18.4 (22E5200s)"},
          {"Release type", S::Info, "Beta"},
          {"Storage", S::Pass, "256 GB (256.00 GB)"},
          // Without MobileGestalt only lockdown and the device tree compare.
          {"Serial number", S::Pass, "G6TZK1ABN70G"},
          {"Model (part number)", S::Pass},
          {"Logic board serial", S::Pass},
          {"IMEI", S::Pass},
          {"IMEI 2", S::Pass}});
}

TEST_F(IdentitySimTest, ReplacementUnitWhoseRecordsDisagree) {
  // The expectations pin which disagreements count as failure: part number, board serial and IMEI
  // fail, while serial, region and the three addresses only warn.
  expect("replacement-iphonexr-rewritten",
         {{"Model", S::Pass},
          {"Unit type", S::Warn, "Apple replacement unit · NT182LL/A"},
          {"Sales region", S::Pass},
          {"Region consistency", S::Warn, "Inconsistent"},
          {"Production chip", S::Pass},
          {"Internal device", S::Pass},
          {"System version", S::Pass},
          {"Storage", S::Pass},
          {"Serial number", S::Warn, "F17AK2N5HG7K"},
          {"Model (part number)", S::Fail, "Inconsistent"},
          {"Logic board serial", S::Fail, "Inconsistent"},
          {"Wi-Fi address", S::Warn, "Inconsistent"},
          {"Bluetooth address", S::Warn, "Inconsistent"},
          {"Cellular address", S::Warn, "Inconsistent"},
          {"IMEI", S::Fail},
          {"IMEI 2", S::Pass}});
}

TEST_F(IdentitySimTest, EngravedPhoneWithoutBaseband) {
  // The empty expected IMEI value leaves the value uncompared; the warning comes from a cellular
  // phone reporting no IMEI. There is no IMEI 2 check because none is reported.
  expect("engraved-iphonese2-nobaseband",
         {{"Model", S::Pass, "iPhone SE (2nd generation) (iPhone12,8)"},
          {"Unit type", S::Info, "Personalized (engraved) · PX9R2CZ/A"},
          {"Sales region", S::Info, "CZ/A"},
          {"Region consistency", S::Pass},
          {"Production chip", S::Pass},
          {"Internal device", S::Pass},
          {"System version", S::Pass},
          {"Storage", S::Pass, "64 GB (64.00 GB)"},
          {"Serial number", S::Pass},
          {"Model (part number)", S::Pass},
          {"Logic board serial", S::Pass},
          {"Wi-Fi address", S::Pass},
          {"Bluetooth address", S::Pass},
          {"Cellular address", S::Pass},
          {"IMEI", S::Warn, ""}});
}

TEST_F(IdentitySimTest, DemoUnit) {
  // Unit type, production chip, internal flag, release type and serial each fail on their own, so
  // a demo unit is caught by several independent checks.
  expect("demo-unit", {{"Model", S::Pass},
                       {"Unit type", S::Fail, "Demo unit · 3H123LL/A"},
                       {"Sales region", S::Pass},
                       {"Region consistency", S::Pass},
                       {"Production chip", S::Fail},
                       {"Internal device", S::Fail, "Apple internal device"},
                       {"System version", S::Pass},
                       {"Release type", S::Fail, "Internal"},
                       {"Storage", S::Pass},
                       {"Serial number", S::Fail, "Inconsistent"},
                       {"Model (part number)", S::Pass},
                       {"Logic board serial", S::Pass},
                       {"Wi-Fi address", S::Pass},
                       {"Bluetooth address", S::Pass},
                       {"Cellular address", S::Pass},
                       {"IMEI", S::Pass},
                       {"IMEI 2", S::Pass}});
}

TEST_F(IdentitySimTest, PhonesWithRandomAndDatedSerials) {
  // A 10-character serial has no date; a 12-character one gives the week
  // the parts are dated against.
  const RawData clean = collect("clean-iphone15");
  // summary runs before identity, as in every test here, to reach the analysis state directly: mfg
  // and the dating helpers.
  analysis a = newAnalysis(clean, kNow, "en");
  a.summary();
  a.identity();
  // The serial check is the first identity check; its detail ends with each source's reading.
  EXPECT_EQ(a.r.Checks.front().Detail,
            "Randomized serial (2021 on), without a date of manufacture. lockdown=K7QH3V9D2M, device tree=K7QH3V9D2M");
  // A 10-character serial carries no date, so deviceMade is empty.
  EXPECT_EQ(a.deviceMade(), std::nullopt);

  const RawData repaired = collect("repaired-iphone8");
  analysis b = newAnalysis(repaired, kNow, "en");
  b.summary();
  b.identity();
  // The 12-character serial decodes to week 10; false in SerialDate means the decade is not in
  // doubt, unlike the unknown-model case in identity_test.
  EXPECT_EQ(b.mfg, (SerialDate{2018, 10, false}));
  EXPECT_EQ(b.made(), "week 10 of 2018");
}

}  // namespace
}  // namespace inspect
