// The parts, cellular and setup checks on simulated phones, collected the
// way an inspection collects them: each phone's replaced parts, biometrics,
// baseband, SIM card and setup state come out as its story says, in every
// catalogue language.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using namespace std::chrono;
using S = Status;

// A fixed date, so the parts manufacture-date checks give the same result on every run.
const Time kNow = sys_days{year{2025} / 3 / 5};

struct Want {
  const char* title;
  S status;
  const char* value;
};

// A message key such as "checkFaceID": what a message missing from every
// catalogue formats as.
bool looksLikeKey(const std::string& text) {
  return std::regex_match(text, std::regex("[a-z]+[A-Z][A-Za-z0-9]*"));
}

// Selects the Parts, Cellular and Other checks, keeping them in the order the report gives them.
bool ofThesePartsOfTheReport(const Check& c) {
  return c.Category == "Parts" || c.Category == "Cellular" || c.Category == "Other";
}

class PartsSimTest : public testing::SimPhoneTest {
 protected:
  // Pairs and attaches the named shipped phone, then collects from it. If collection fails, the
  // failure is recorded and an empty RawData is returned so the calling test can go on and report
  // its mismatches.
  RawData collect(const std::string& name) {
    const usbmux::Device dev = AttachPaired(testing::ShippedPhone(name));
    EXPECT_NE(dev.DeviceID, 0);
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << (raw.ok() ? "" : raw.error().Text());
    return raw.ok() ? std::move(*raw) : RawData{};
  }

  // Compares the phone's parts, cellular and setup checks in English, and
  // makes sure the other languages give every one of them a real text.
  void expectChecks(const std::string& name, const std::vector<Want>& want) {
    // Every failure below is reported together with the phone's name.
    SCOPED_TRACE(name);
    RawData raw = collect(name);
    Report en = Analyze(raw, kNow, "en");
    std::vector<const Check*> got;
    for (const Check& c : en.Checks) {
      if (ofThesePartsOfTheReport(c)) got.push_back(&c);
    }
    // The selected checks must match the wanted list exactly, both in number and in report order.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i]->Title, want[i].title) << i;
      EXPECT_EQ(got[i]->Status, want[i].status) << want[i].title;
      EXPECT_EQ(got[i]->Value, want[i].value) << want[i].title;
    }
    for (const char* lang : {"de", "zh-Hans"}) {
      Report other = Analyze(raw, kNow, lang);
      // Every check of the report is compared in every language, not only the selected ones: count
      // and status must match English.
      ASSERT_EQ(other.Checks.size(), en.Checks.size()) << lang;
      for (size_t i = 0; i < en.Checks.size(); ++i) {
        const Check& c = other.Checks[i];
        ASSERT_EQ(c.Status, en.Checks[i].Status) << lang << " " << en.Checks[i].Title;
        if (!ofThesePartsOfTheReport(en.Checks[i])) continue;
        // A message missing from a catalogue formats as its key or keeps a
        // placeholder; neither may reach a buyer.
        for (const std::string* text : {&c.Title, &c.Value, &c.Detail}) {
          // A leftover '{' means a placeholder was never filled.
          EXPECT_EQ(text->find('{'), std::string::npos) << lang << ": " << *text;
          EXPECT_FALSE(looksLikeKey(*text)) << lang << ": " << *text;
        }
        // A Detail that English gives may not be missing from the translation.
        EXPECT_FALSE(c.Detail.empty() && !en.Checks[i].Detail.empty()) << lang << " " << c.Title;
      }
    }
  }
};

TEST_F(PartsSimTest, RepairedIPhone11ProScreenCamerasAndFaceID) {
  // The manufacture-date value counts the parts dated after the device, here 6.
  expectChecks("repaired-iphone11pro", {
                                            {"Baseband", S::Pass, "5.02.02"},
                                            {"SIM card", S::Info, "SIM PIN locked"},
                                            {"Face ID self test", S::Warn, "Factory data check failed"},
                                            {"Battery vs. factory record", S::Pass, "Consistent"},
                                            {"Rear wide camera vs. factory record", S::Warn, "Inconsistent"},
                                            {"Front camera vs. factory record", S::Warn, "Inconsistent"},
                                            {"Display panel vs. factory record", S::Warn, "Inconsistent"},
                                            {"Cover glass vs. factory record", S::Warn, "Inconsistent"},
                                            {"Parts' manufacture dates", S::Warn, "6 parts made after the device"},
                                        });
}

TEST_F(PartsSimTest, StuckIPhone8PlusBasebandTouchIDAndSetup) {
  // When the baseband cannot be read, the list has no SIM card check at all.
  expectChecks("stuck-iphone8plus", {
                                         {"Baseband", S::Fail, "Not read"},
                                         {"Touch ID", S::Info, "Sensor found"},
                                         {"Battery vs. factory record", S::Pass, "Consistent"},
                                         {"Rear wide camera vs. factory record", S::Pass, "Consistent"},
                                         {"Front camera vs. factory record", S::Pass, "Consistent"},
                                         {"Display panel vs. factory record", S::Info, "Consistent"},
                                         {"Cover glass vs. factory record", S::Info, "Consistent"},
                                         {"Fingerprint sensor vs. factory record", S::Warn, "Inconsistent"},
                                         {"Setup Assistant", S::Info, "Not finished"},
                                     });
}

TEST_F(PartsSimTest, DroppedIPhoneXSFaceIDCodeAndOriginalParts) {
  // Without a factory record there are no per-part comparisons, only a single "not available"
  // line.
  expectChecks("dropped-iphonexs", {
                                        {"Baseband", S::Pass, "4.06.00"},
                                        {"SIM card", S::Pass, "Ready"},
                                        {"Face ID self test", S::Info, "Code 3, test it"},
                                        {"Factory record of parts", S::Info, "Not available on this device"},
                                        {"Parts' manufacture dates", S::Pass, "None made after the device"},
                                    });
}

TEST_F(PartsSimTest, RepairedIPhone8BatteryAndScreen) {
  expectChecks("repaired-iphone8", {
                                        {"Baseband", S::Pass, "7.80.04"},
                                        {"SIM card", S::Info, "No SIM"},
                                        {"Touch ID", S::Pass, "Sensor online"},
                                        {"Battery vs. factory record", S::Warn, "Inconsistent"},
                                        {"Rear wide camera vs. factory record", S::Pass, "Consistent"},
                                        {"Front camera vs. factory record", S::Pass, "Consistent"},
                                        {"Display panel vs. factory record", S::Warn, "Inconsistent"},
                                        {"Cover glass vs. factory record", S::Warn, "Inconsistent"},
                                        {"Fingerprint sensor vs. factory record", S::Pass, "Consistent"},
                                        {"Parts' manufacture dates", S::Warn, "2 parts made after the device"},
                                    });
}

TEST_F(PartsSimTest, PartsSectionOfTheRepairedIPhone11Pro) {
  RawData raw = collect("repaired-iphone11pro");
  Report r = Analyze(raw, kNow, "en");
  // The product type is passed in directly. The second result is true when the section has at
  // least one part.
  auto [section, any] = partsSection("en", raw, r.Battery, "iPhone12,3");
  ASSERT_TRUE(any);
  std::vector<Field> want = {
      {"Rear wide camera", "DN84153A4KZN2Q7DF"},
      {"Rear ultra wide camera", "DN69421M8YQL2Q7BX"},
      {"Rear telephoto camera", "DNL9425C2PXL2Q7TQ"},
      {"Front camera", "F0W4213E1XHN2Q7BX"},
      {"Face ID infrared camera", "DNM4204D7QRN2Q7AR"},
      {"Face ID dot projector", "FHG4205K2WPN2Q7DF"},
      {"Cover glass", "FXC4186M2LQN2Q7AC"},
      {"Display panel record", "G9P4187F3RBN2Q7AF+A51C1914"},
      {"Touch module ID", "3874102659183220736"},
      {"Storage chip", "0e5a3c7d91b2f468"},
      {"Battery", "F8Y9423C1K2PQCLA7"},
  };
  // Serials are compared in full and in this part order.
  EXPECT_EQ(section.Fields, want);
}

}  // namespace
}  // namespace inspect
