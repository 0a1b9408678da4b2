// Ordinary genuine phones as a buyer meets them: an erased phone offered for
// sale, a genuine iPhone 13 whose factory record comes back empty, a genuine
// phone on iOS 18 that refuses MobileGestalt. Their reports must end without
// a warning, a failure or an unknown, apart from what truly cannot be known
// (the Activation Lock of an erased phone), in every language.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using namespace std::chrono;

const Time kNow = sys_days{2025y / March / 6} + 10h + 30min;

class GenuineSimTest : public testing::SimPhoneTest {
 protected:
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }

  RawData collect(const char* profile) {
    const usbmux::Device dev = AttachPaired(testing::ShippedPhone(profile));
    EXPECT_NE(dev.DeviceID, 0);
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << (raw.ok() ? "" : raw.error().Text());
    return raw.ok() ? std::move(*raw) : RawData{};
  }
};

TEST_F(GenuineSimTest, GenuinePhonesEndWithoutAlarm) {
  struct Phone {
    const char* profile;
    std::set<std::string> unknowable;  // title keys that may stay unknown
    const char* verdict;
  } const phones[] = {
      {"erased-iphonexs", {"checkFindMy"}, "incomplete"},
      {"genuine-iphone13-ios173", {}, "clean"},
      {"genuine-iphone15-ios18", {}, "clean"},
  };
  for (const Phone& phone : phones) {
    SCOPED_TRACE(phone.profile);
    const RawData raw = collect(phone.profile);
    for (const char* lang : {"en", "de", "zh-Hans"}) {
      SCOPED_TRACE(lang);
      const Report r = Analyze(raw, kNow, lang);
      for (const Check& c : r.Checks) {
        EXPECT_NE(c.Status, Status::Warn) << c.TitleKey << ": " << c.Value;
        EXPECT_NE(c.Status, Status::Fail) << c.TitleKey << ": " << c.Value;
        if (c.Status == Status::Unknown) EXPECT_TRUE(phone.unknowable.contains(c.TitleKey)) << c.TitleKey;
      }
      EXPECT_EQ(r.VerdictCode(), phone.verdict);
      EXPECT_TRUE(r.Issues().empty());
    }
  }
}

// Where the phone does not give its factory record, the report says so once,
// as info, and its parts note promises no comparison.
TEST_F(GenuineSimTest, AFactoryRecordThePhoneDoesNotGiveIsToldOnce) {
  for (const char* profile : {"genuine-iphone13-ios173", "genuine-iphone15-ios18"}) {
    SCOPED_TRACE(profile);
    const Report r = Analyze(collect(profile), kNow, "en");
    int told = 0;
    for (const Check& c : r.Checks) {
      if (c.TitleKey != "checkFactoryRecord") continue;
      ++told;
      EXPECT_EQ(c.Status, Status::Info);
      EXPECT_EQ(c.Value, "Not available on this device");
    }
    EXPECT_EQ(told, 1);
    for (const Section& s : r.Sections) {
      if (s.Title == "Part serial numbers (current)") EXPECT_EQ(s.Note.find("compares"), std::string::npos) << s.Note;
    }
  }
}

}  // namespace
}  // namespace inspect
