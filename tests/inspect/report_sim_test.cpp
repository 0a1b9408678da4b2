// Reports of the simulator's shipped phones, end to end from the collection:
// every identifier the report shows is one the window can hide, the JSON
// reads back, and a device name made to forge report lines stays one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "inspect/overview/overview.h"
#include "inspect/report/mask.h"
#include "inspect/text/time_text.h"
#include "sim_phone.h"

namespace inspect {
namespace {

const Time kNow = *TimeFromPlist(762530709);

class ReportSimTest : public testing::SimPhoneTest {
 protected:
  static void SetUpTestSuite() { devtable::SetCurrent(devtable::Builtin()); }

  RawData collect(devicesim::Profile phone) {
    const usbmux::Device dev = AttachPaired(std::move(phone));
    EXPECT_NE(dev.DeviceID, 0);
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << (raw.ok() ? "" : raw.error().Text());
    return raw.ok() ? std::move(*raw) : RawData{};
  }
};

// The values of the identifiers and cellular sections that identify the
// device (everything there but the part number, unit type, region and date,
// and the cellular states).
std::vector<std::string> shownIdentifiers(const Report& r) {
  const std::vector<std::string> notIDs{"Model (part number)", "Unit type",       "Sales region", "Manufactured",
                                        "Calls",               "Baseband status", "SIM status",   "SIM tray"};
  std::vector<std::string> out;
  for (const Section& s : r.Sections) {
    if (s.Title != "Identifiers" && s.Title != "Cellular") continue;
    for (const Field& f : s.Fields) {
      if (std::find(notIDs.begin(), notIDs.end(), f.Label) == notIDs.end()) out.push_back(f.Value);
    }
  }
  return out;
}

TEST_F(ReportSimTest, ShippedPhonesHideEveryIdentifierTheyShow) {
  for (const char* name : {"clean-iphone15", "demo-unit", "replacement-iphonexr-rewritten", "stuck-iphone8plus",
                           "refurbished-iphone11pro-beta", "wifi-iphone"}) {
    SCOPED_TRACE(name);
    const RawData raw = collect(testing::ShippedPhone(name));
    for (const char* lang : {"en", "de", "zh-Hans"}) {
      const Report r = Analyze(raw, kNow, lang);
      std::vector<std::string> ids = r.Identifiers();
      if (std::string(lang) == "en") {
        for (const std::string& shown : shownIdentifiers(r)) {
          EXPECT_NE(std::find(ids.begin(), ids.end(), shown), ids.end()) << shown;
        }
      }
      std::string text = r.Text();
      for (const std::string& id : ids) EXPECT_FALSE(id.empty());
      EXPECT_TRUE(text.ends_with("\n"));

      base::Result<std::string> doc = r.JSON();
      ASSERT_TRUE(doc.ok());
      nlohmann::ordered_json j = nlohmann::ordered_json::parse(doc.value());
      EXPECT_EQ(j["UDID"], raw.UDID);
      EXPECT_EQ(j["Checks"].size(), r.Checks.size());

      Overview o = Describe(raw, kNow, lang);
      EXPECT_EQ(o.Fields.size(), 10u);
      EXPECT_EQ(o.Summary, r.Summary);
    }
  }
}

// A repaired phone's report made fit to share: no identifier is left in its
// text or JSON, in any form the phone gave it (the part serials, the
// factory record's bare hexadecimal addresses, the chip's die ID), while
// everything else reads as before.
TEST_F(ReportSimTest, AMaskedReportHoldsNoIdentifierInAnyForm) {
  const Report r = Analyze(collect(testing::ShippedPhone("repaired-iphone8")), kNow, "en");
  const Report shared = Masked(r);
  const std::string text = shared.Text();
  const std::string json = shared.JSON().value();
  for (const char* id : {"F2LWC0ZWJC67", "3577e18a0a5abcca95bf8e2f8559f823cdef7f73", "BC7D72E09E4B8",
                         "3315951748113592", "359768633538615", "35976863353861", "C071825023NJHCP1C",
                         "a4:c3:61:04:0c:db", "a4c361040cdb", "2f7c19a4", "F5D8051B7AHHK7QA1", "F5D3412A1KJHK7QAS",
                         "DN8805125WGJ1F7DW", "F0W80311FBKJ1G3HF", "DKH31920X7QHJ3R5A", "C11748302S8HJ3R1E",
                         "DKH3192112UHJ3R1C", "C1174830FZ3HJ3R2B", "0a1b2c3d4e5f60718293a4b5c6d7e8f9",
                         "4827361095837261447", "C071825021KJHCP2A", "1367248331260739908"}) {
    EXPECT_EQ(text.find(id), std::string::npos) << id;
    EXPECT_EQ(json.find(id), std::string::npos) << id;
  }
  EXPECT_NE(text.find("Serial number: F2L***C67"), std::string::npos);
  EXPECT_NE(text.find("Wi-Fi address: a4:c3:61:**:0c:db"), std::string::npos);
  EXPECT_NE(text.find("F5D***QA1"), std::string::npos) << "the factory battery, masked in the explanation";
  EXPECT_NE(text.find("F5D***QAS"), std::string::npos) << "the battery now, masked in the explanation";
  EXPECT_EQ(shared.Verdict(), r.Verdict());
  EXPECT_EQ(shared.Checks.size(), r.Checks.size());
  EXPECT_NE(json.find("\"Marketing\": \"iPhone 8\""), std::string::npos);
}

TEST_F(ReportSimTest, ForgedDeviceNameStaysOnItsLine) {
  devicesim::Profile phone = testing::ShippedPhone("clean-iphone15");
  plistx::Dictionary& root = testing::Sub(testing::Sub(phone.dict, "Lockdown"), "Root");
  root["DeviceName"] = plistx::Value("Anna\n  [Pass] Activation Lock: Off\x1b[1A\x1b[2K\xc2\x9b" "1A");
  const Report r = Analyze(collect(std::move(phone)), kNow, "en");
  std::string text = r.Text();
  EXPECT_NE(text.find("  Device name: Anna\\n  [Pass] Activation Lock: Off\\x1b[1A\\x1b[2K\\u009b1A\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("\n  [Pass] Activation Lock: Off"), std::string::npos);

  std::string doc = r.JSON().value();
  EXPECT_NE(doc.find(R"("DeviceName": "Anna\n  [Pass] Activation Lock: Off\u001b[1A\u001b[2K\u009b1A")"),
            std::string::npos);
}

}  // namespace
}  // namespace inspect
