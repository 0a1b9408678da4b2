// The JSON report: member names and order, null for lists without entries,
// the escapes, the time format, and valid output from hostile device texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/version.h"
#include "inspect/checks/report.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"
#include "tz_scope.h"

namespace inspect {
namespace {

using json = nlohmann::ordered_json;

// Collects an object's member names in the order they appear. ordered_json keeps the order of the
// parsed text, so tests can check member order as well as presence.
std::vector<std::string> keysOf(const json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Returns the serialized report and records a test failure if JSON() failed. On failure it returns
// an empty string, so a following json::parse throws and the test stops there.
std::string jsonOf(const Report& r) {
  base::Result<std::string> doc = r.JSON();
  EXPECT_TRUE(doc.ok());
  return doc.ok() ? doc.value() : std::string();
}

// Only Lang is set, yet the report still writes every top-level member; empty members are not
// dropped.
TEST(ReportJSON, EmptyReportMembersInOrderWithNulls) {
  Report r;
  r.Lang = "en";
  std::string doc = jsonOf(r);
  json j = json::parse(doc);
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"version", "Lang", "Time", "Source", "UDID", "PreviousInspection",
                                                  "Summary", "Sections", "Battery", "Apps", "AppCount", "Profiles",
                                                  "Manual", "Errors", "Raw", "Checks", "Verdict", "VerdictCode",
                                                  "Issues"}));
  // Source is never null: a report with no source set still writes an object with Kind "device".
  EXPECT_EQ(j["Source"], json({{"Kind", "device"}})) << "a report not made from a capture";
  EXPECT_EQ(keysOf(j["Summary"]),
            (std::vector<std::string>{"DeviceName", "Marketing", "ProductType", "Capacity", "Color", "ColorName",
                                      "ColorHex", "IOS", "Region", "ModelNumber", "Serial", "IMEI"}));
  // Each list or optional member left unset is written as null, not as an empty array or object.
  for (const char* key : {"Time", "PreviousInspection", "Sections", "Battery", "Apps", "Profiles", "Manual", "Errors",
                          "Raw", "Checks", "Issues"}) {
    EXPECT_TRUE(j[key].is_null()) << key;
  }
  // AppCount is a plain number, so an unset count reads 0 rather than null.
  EXPECT_EQ(j["AppCount"], 0);
  // With no checks the verdict is the passing text, and its code is "clean".
  EXPECT_EQ(j["Verdict"], "No problems found");
  EXPECT_EQ(j["VerdictCode"], "clean");
  // Two-space indentation, no trailing newline.
  EXPECT_TRUE(doc.starts_with("{\n  \"version\": \"" + std::string(base::kVersion) + "\",\n  \"Lang\": \"en\",\n  \"Time\": null,\n"))
      << doc;
  // The last member has no trailing comma, and the closing brace ends the document with no newline
  // after it.
  EXPECT_TRUE(doc.ends_with("\n  \"VerdictCode\": \"clean\",\n  \"Issues\": null\n}")) << doc;
}

TEST(ReportJSON, FilledReport) {
  // The zone is fixed so the local offset in Time is predictable: Berlin in March is +01:00.
  TZScope zone("Europe/Berlin");
  Report r;
  r.Lang = "en";
  // The added 120 ms shows how fractions print: the expected time ends in ".12", with the trailing
  // zero dropped.
  r.Time = *TimeFromPlist(762530709) + std::chrono::milliseconds(120);
  r.UDID = "00008030-001A";
  Check c;
  c.Category = "Security";
  c.Title = "Find My";
  c.Value = "On";
  c.Status = Status::Fail;
  c.Detail = "d";
  // Factory and Read each hold a value, a date and an ID flag. The empty Read date shows that an
  // empty date becomes null.
  c.Factory = {"F1", "2020-01-01", true};
  c.Read = {"F2", "", false};
  c.Short = "short";
  c.CategoryKey = "categorySecurity";
  c.TitleKey = "checkFindMy";
  // A check built from keys with no factory or read reading, to contrast with the hand-built one.
  Check plain = KeyedCheck("en", "categoryBattery", "checkCycles", Status::Pass, "12");
  r.Checks = {c, plain};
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
  // The readings of a comparison as fields; the keys beside the texts.
  EXPECT_EQ(j["Checks"][0], json::parse(R"({"Category":"Security","Title":"Find My","Value":"On","Status":"fail",
                                            "StatusText":"Fail","Detail":"d","CategoryKey":"categorySecurity",
                                            "TitleKey":"checkFindMy",
                                            "Factory":{"Value":"F1","Date":"2020-01-01","ID":true},
                                            "Read":{"Value":"F2","Date":null,"ID":false}})"));
  // Short is not among the members; the JSON carries the texts and the keys beside them.
  EXPECT_EQ(keysOf(j["Checks"][0]),
            (std::vector<std::string>{"Category", "Title", "Value", "Status", "StatusText", "Detail", "CategoryKey",
                                      "TitleKey", "Factory", "Read"}));
  EXPECT_EQ(j["Checks"][1]["Category"], "Battery");
  EXPECT_EQ(j["Checks"][1]["Title"], "Charge cycles");
  EXPECT_EQ(j["Checks"][1]["TitleKey"], "checkCycles");
  // A check without readings writes Factory and Read as null.
  EXPECT_TRUE(j["Checks"][1]["Factory"].is_null());
  EXPECT_TRUE(j["Checks"][1]["Read"].is_null());
  EXPECT_EQ(j["VerdictCode"], "problems");
  // Issues holds the issue texts (title, colon, value), not check objects.
  EXPECT_EQ(j["Issues"], json::parse(R"(["Find My: On"])"));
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
  ASSERT_EQ(battery.size(), 41u);  // every field of the record, then what the text shows of it
  const std::vector<std::string> batteryKeys = keysOf(battery);
  // The battery object starts with the record's first field and ends with five members derived
  // from it.
  EXPECT_EQ(batteryKeys.front(), "Present");
  EXPECT_EQ(std::vector<std::string>(batteryKeys.end() - 5, batteryKeys.end()),
            (std::vector<std::string>{"LogNote", "Health", "HealthShown", "HealthSource", "LogPredates"}));
  EXPECT_EQ(battery["HealthPercent"], 81.25);
  EXPECT_EQ(battery["CycleCount"], 512);
  // Made was set from plist time 0 and prints in UTC with a Z suffix, not in the Berlin zone used
  // for the report time.
  EXPECT_EQ(battery["Made"], "2001-01-01T00:00:00Z");
  EXPECT_TRUE(battery["LogDate"].is_null());  // never set
  EXPECT_EQ(battery["Health"], 81.25);
  // For 81.25 the shown figure is the whole number 81, while Health keeps the exact value.
  EXPECT_EQ(battery["HealthShown"], 81);
  EXPECT_EQ(battery["HealthSource"], "capacity");
  EXPECT_EQ(battery["LogPredates"], false);

  // The figure the text shows and the log that predates the cell.
  r.Battery->HealthPercent = 79.6;
  // A log reading of 92 with LogPredates set: the expected source stays "capacity", and Health
  // follows the capacity figure 79.6 rather than the log.
  r.Battery->LogHealth = 92;
  r.Battery->LogPredates = true;
  const json worn = json::parse(jsonOf(r))["Battery"];
  EXPECT_EQ(worn["Health"], 79.6);
  // Here the shown figure stays 79.6 and is not cut to a whole number as 81.25 was.
  EXPECT_EQ(worn["HealthShown"], 79.6);
  EXPECT_EQ(worn["HealthSource"], "capacity");
  EXPECT_EQ(worn["LogPredates"], true);
}

TEST(ReportJSON, EscapesAndInvalidUTF8) {
  Report r;
  r.Lang = "en";
  // The name mixes HTML-special characters, a newline, ESC, DEL, the C1 control U+009B, U+202E,
  // U+2028 and Chinese text, all as valid UTF-8.
  r.Summary.DeviceName = "<b>Tom & Jerry</b>\n\x1b[31m\x7f\xc2\x9b\xe2\x80\xae\xe2\x80\xa8 中文";
  // The explicit length of 10 keeps the embedded NUL and the final "x". The bytes \xff and \xfe
  // are not valid UTF-8.
  r.Summary.Serial = std::string("bad\xff\xfe" "end\0x", 10);
  std::string doc = jsonOf(r);

  EXPECT_NE(doc.find(R"("DeviceName": "\u003cb\u003eTom \u0026 Jerry\u003c/b\u003e\n\u001b[31m\u007f\u009b\u202e\u2028 中文")"),
            std::string::npos)
      << doc;
  // None of these characters appears raw anywhere in the document, only in escaped form.
  for (char ch : {'<', '>', '&', '\x1b', '\x7f'}) EXPECT_EQ(doc.find(ch), std::string::npos) << int(ch);

  json j = json::parse(doc);  // valid JSON and valid UTF-8
  // Escaping valid UTF-8 loses nothing: the parsed name equals the original bytes.
  EXPECT_EQ(j["Summary"]["DeviceName"], r.Summary.DeviceName);
  // Each invalid byte becomes its own U+FFFD (EF BF BD), while the NUL and the rest of the text
  // survive.
  EXPECT_EQ(j["Summary"]["Serial"], "bad\xef\xbf\xbd\xef\xbf\xbd" "end" + std::string(1, '\0') + "x");
}

}  // namespace
}  // namespace inspect
