// The JSON report: member names and order, null for lists without entries,
// the escapes, the time format, and valid output from hostile device texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "inspect/checks/report.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"
#include "tz_scope.h"

namespace inspect {
namespace {

using json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::string jsonOf(const Report& r) {
  base::Result<std::string> doc = r.JSON();
  EXPECT_TRUE(doc.ok());
  return doc.ok() ? doc.value() : std::string();
}

TEST(ReportJSON, EmptyReportMembersInOrderWithNulls) {
  Report r;
  r.Lang = "en";
  std::string doc = jsonOf(r);
  json j = json::parse(doc);
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"Lang", "Time", "UDID", "Summary", "Sections", "Battery", "Apps",
                                                  "AppCount", "Profiles", "Manual", "Errors", "Raw", "Checks",
                                                  "Verdict"}));
  EXPECT_EQ(keysOf(j["Summary"]),
            (std::vector<std::string>{"DeviceName", "Marketing", "ProductType", "Capacity", "Color", "ColorName",
                                      "ColorHex", "IOS", "Region", "ModelNumber", "Serial", "IMEI"}));
  for (const char* key : {"Sections", "Battery", "Apps", "Profiles", "Manual", "Errors", "Raw", "Checks"}) {
    EXPECT_TRUE(j[key].is_null()) << key;
  }
  EXPECT_EQ(j["Time"], "0001-01-01T00:00:00Z");
  EXPECT_EQ(j["AppCount"], 0);
  EXPECT_EQ(j["Verdict"], "No problems found");
  // Two-space indentation, no trailing newline.
  EXPECT_TRUE(doc.starts_with("{\n  \"Lang\": \"en\",\n  \"Time\": \"0001-01-01T00:00:00Z\",\n")) << doc;
  EXPECT_TRUE(doc.ends_with("\n  \"Verdict\": \"No problems found\"\n}")) << doc;
}

TEST(ReportJSON, FilledReport) {
  TZScope zone("Europe/Berlin");
  Report r;
  r.Lang = "en";
  r.Time = *TimeFromPlist(762530709) + std::chrono::milliseconds(120);
  r.UDID = "00008030-001A";
  Check c;
  c.Category = "Security";
  c.Title = "Find My";
  c.Value = "On";
  c.Status = Status::Fail;
  c.Detail = "d";
  c.Factory = {"F1", "2020-01-01", true};
  c.Short = "short";
  r.Checks = {c};
  r.Sections = {{"Hardware", "", {{"Model", "iPhone X"}}}};
  r.Apps = {{"com.x", "X", "1.0", "User", "jailbreak tool"}};
  r.AppCount = 57;
  r.Profiles = {{"com.mdm", "MDM", "Corp", true}};
  r.Raw = {{"lockdown", {{"SerialNumber", "F17"}}}};
  Battery b;
  b.Present = true;
  b.HealthPercent = 81.25;
  b.CycleCount = 512;
  b.Made = *TimeFromPlist(0);
  r.Battery = b;

  json j = json::parse(jsonOf(r));
  EXPECT_EQ(j["Time"], "2025-03-01T15:05:09.12+01:00");
  EXPECT_EQ(j["Checks"][0], json::parse(R"({"Category":"Security","Title":"Find My","Value":"On","Status":"fail",
                                            "StatusText":"Fail","Detail":"d"})"));
  EXPECT_EQ(keysOf(j["Checks"][0]),
            (std::vector<std::string>{"Category", "Title", "Value", "Status", "StatusText", "Detail"}));
  EXPECT_EQ(j["Sections"], json::parse(R"([{"Title":"Hardware","Note":"","Fields":[{"Label":"Model",
                                              "Value":"iPhone X"}]}])"));
  EXPECT_EQ(keysOf(j["Apps"][0]), (std::vector<std::string>{"BundleID", "Name", "Version", "Type", "Reason"}));
  EXPECT_EQ(j["AppCount"], 57);
  EXPECT_EQ(j["Profiles"][0], json::parse(R"({"Identifier":"com.mdm","Name":"MDM","Organization":"Corp",
                                              "MDM":true})"));
  EXPECT_EQ(j["Raw"][0]["Source"], "lockdown");
  EXPECT_EQ(keysOf(j["Raw"][0]["Items"][0]), (std::vector<std::string>{"Label", "Value"}));
  EXPECT_EQ(j["Verdict"], "Problems found, check carefully");

  const json& battery = j["Battery"];
  ASSERT_EQ(battery.size(), 37u);  // every field of the record
  EXPECT_EQ(keysOf(battery).front(), "Present");
  EXPECT_EQ(keysOf(battery).back(), "LogNote");
  EXPECT_EQ(battery["HealthPercent"], 81.25);
  EXPECT_EQ(battery["CycleCount"], 512);
  EXPECT_EQ(battery["Made"], "2001-01-01T00:00:00Z");
  EXPECT_EQ(battery["LogDate"], "0001-01-01T00:00:00Z");
}

TEST(ReportJSON, EscapesAndInvalidUTF8) {
  Report r;
  r.Lang = "en";
  r.Summary.DeviceName = "<b>Tom & Jerry</b>\n\x1b[31m\x7f\xc2\x9b\xe2\x80\xae\xe2\x80\xa8 中文";
  r.Summary.Serial = std::string("bad\xff\xfe" "end\0x", 10);
  std::string doc = jsonOf(r);

  EXPECT_NE(doc.find(R"("DeviceName": "\u003cb\u003eTom \u0026 Jerry\u003c/b\u003e\n\u001b[31m\u007f\u009b\u202e\u2028 中文")"),
            std::string::npos)
      << doc;
  for (char ch : {'<', '>', '&', '\x1b', '\x7f'}) EXPECT_EQ(doc.find(ch), std::string::npos) << int(ch);

  json j = json::parse(doc);  // valid JSON and valid UTF-8
  EXPECT_EQ(j["Summary"]["DeviceName"], r.Summary.DeviceName);
  EXPECT_EQ(j["Summary"]["Serial"], "bad\xef\xbf\xbd\xef\xbf\xbd" "end" + std::string(1, '\0') + "x");
}

}  // namespace
}  // namespace inspect
