// The plain-text report: its exact layout, what it leaves out, and device
// texts that try to forge lines or steer the terminal.
#include <gtest/gtest.h>

#include "inspect/checks/report.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"
#include "tz_scope.h"

namespace inspect {
namespace {

// Sets Category to the English text of the key, since the report prints and groups checks by that
// text.
Check check(const char* categoryKey, Status status, std::string title, std::string value = {},
            std::string detail = {}) {
  Check c;
  c.Category = locales::Format("en", categoryKey);
  c.Title = std::move(title);
  c.Value = std::move(value);
  c.Status = status;
  c.Detail = std::move(detail);
  return c;
}

// Fixes language and inspection time, so only what a test adds changes the output.
Report base() {
  Report r;
  r.Lang = "en";
  r.Time = *TimeFromPlist(762530709);  // 2025-03-01 14:05:09 UTC
  return r;
}

TEST(ReportText, WholeReport) {
  // UTC, so the inspection time prints without any shift.
  TZScope zone("UTC");
  Report r = base();
  r.Summary.Marketing = "iPhone X";
  r.Summary.Capacity = "64 GB";
  r.Summary.ModelNumber = "MQAC2CH/A";
  r.Summary.Serial = "F17VN0ABJCLJ";
  r.Summary.IOS = "16.7.10 (20H350)";
  // Region comes after a Security check, so Basics is printed twice. Only consecutive checks of
  // one category share a heading.
  r.Checks = {check("categoryBasic", Status::Pass, "Model", "iPhone X"),
              check("categoryBasic", Status::Warn, "Storage", "", "Not read"),
              check("categorySecurity", Status::Fail, "Activation Lock", "On", "Sign out first"),
              check("categoryBasic", Status::Info, "Region", "China")};
  // Design, full charge and charge level print only with their Has flags set. The maker prints
  // here because a battery serial is set too.
  Battery b;
  b.Present = true;
  b.HasDesign = true;
  b.DesignCapacity = 2716;
  b.HasMax = true;
  b.MaxCapacity = 2200;
  b.HasCurrentLevel = true;
  b.CurrentPercent = 0;  // a charge level of 0 % was read, so it shows
  b.ResistanceMetric = 1234;
  b.VoltageMV = 3850;
  b.Serial = "F5D7";
  b.Maker = "Sunwoda";
  r.Battery = b;
  // Each section prints its title in brackets, then a Note line when the note is non-empty, then
  // one "label: value" line per field.
  r.Sections = {{"Hardware", "", {{"Model", "iPhone X"}, {"Available", "12.50 GB"}}},
                {"Part serial numbers (current)", "as read now", {{"Battery", "F5D7"}}}};
  r.Manual = {"Test the speakers"};
  r.Errors = {"Reading the battery failed: time-out"};

  // The counts after the verdict cover all five statuses, zeros included. The warning with no
  // value prints "—" in its own line and "Warning" in the issue list. A detail goes on an indented
  // line below its check.
  EXPECT_EQ(r.Text(),
            "iPhone Inspection Report · Tarnwick\n"
            "Inspected: 2025-03-01 14:05:09\n"
            "\n"
            "iPhone X  64 GB  MQAC2CH/A\n"
            "Serial number: F17VN0ABJCLJ   iOS 16.7.10 (20H350)\n"
            "Verdict: Problems found, check carefully (Pass 1 · Info 1 · Warning 1 · Fail 1 · Unknown 0)\n"
            "Main issues:\n"
            "  · Activation Lock: On\n"
            "  · Storage: Warning\n"
            "\n"
            "[Basics]\n"
            "  [Pass] Model: iPhone X\n"
            "  [Warning] Storage: —\n"
            "         Not read\n"
            "\n"
            "[Security]\n"
            "  [Fail] Activation Lock: On\n"
            "         Sign out first\n"
            "\n"
            "[Basics]\n"
            "  [Info] Region: China\n"
            "\n"
            "[Battery details]\n"
            "  Design capacity: 2716 mAh\n"
            "  Full charge capacity: 2200 mAh\n"
            "  Charge level: 0%\n"
            "  Resistance metric: 1234 (BatteryHealthMetric; higher means more resistance)\n"
            "  Voltage: 3850 mV\n"
            "  Battery serial number: F5D7\n"
            "  Battery maker: Sunwoda\n"
            "\n"
            "[Hardware]\n"
            "  Model: iPhone X\n"
            "  Available: 12.50 GB\n"
            "\n"
            "[Part serial numbers (current)]\n"
            "  Note: as read now\n"
            "  Battery: F5D7\n"
            "\n"
            "[Check by hand]\n"
            "  · Test the speakers\n"
            "\n"
            "[Could not be read]\n"
            "  · Reading the battery failed: time-out\n");
}

TEST(ReportText, EmptyReport) {
  TZScope zone("UTC");
  // With an empty summary, the headline line is blank and the serial/iOS line still prints with
  // empty values. Nothing follows the verdict when there are no checks, battery, sections or
  // lists.
  EXPECT_EQ(base().Text(),
            "iPhone Inspection Report · Tarnwick\n"
            "Inspected: 2025-03-01 14:05:09\n"
            "\n"
            "\n"
            "Serial number:    iOS \n"
            "Verdict: No problems found (Pass 0 · Info 0 · Warning 0 · Fail 0 · Unknown 0)\n");
}

TEST(ReportText, TimeInTheLocalZoneAndOtherLanguages) {
  // Shanghai is UTC+8, so 14:05:09 UTC prints as 22:05:09.
  TZScope zone("Asia/Shanghai");
  Report r = base();
  // German texts and status labels replace the English ones, both in the verdict and in the
  // counts.
  r.Lang = "de";
  std::string text = r.Text();
  EXPECT_NE(text.find("2025-03-01 22:05:09\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Fazit: Keine Mängel gefunden (OK 0 · Info 0 · Warnung 0 · Mangel 0 · Unbekannt 0)\n"), std::string::npos) << text;
}

TEST(ReportText, BatteryLinesOnlyWhenRead) {
  Report r = base();
  Battery b;
  b.HasDesign = true;
  b.DesignCapacity = 3000;
  b.Maker = "Sunwoda";
  // Present is unset, so the whole block is skipped even though a design capacity was read.
  r.Battery = b;  // not present: no block at all
  EXPECT_EQ(r.Text().find("Battery details"), std::string::npos);

  r.Battery->Present = true;  // present, but a maker without a serial is not shown
  std::string text = r.Text();
  EXPECT_NE(text.find("[Battery details]\n  Design capacity: 3000 mAh\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sunwoda"), std::string::npos);
  // Voltage and charge level were never read, so their lines are absent.
  EXPECT_EQ(text.find("Voltage"), std::string::npos);
  EXPECT_EQ(text.find("Charge level"), std::string::npos);
}

TEST(ReportText, DeviceTextsCannotForgeLinesOrSteerTheTerminal) {
  Report r = base();
  // The device texts carry newline, CR, ESC, BEL, DEL, the C1 control U+009B and the right-to-left
  // override U+202E.
  r.Summary.Marketing = "iPhone\n  [Pass] Activation Lock: Off";
  r.Checks = {check("categoryBasic", Status::Fail, "Device name", "x\r  [Pass] fine\x1b[2K",
                    "\xe2\x80\xae" "ssaP\xc2\x9b" "1A")};
  r.Sections = {{"Hardware", "", {{"Device name", "Bob\x07\x7f"}}}};
  r.Errors = {"profile \"a\nb\""};
  std::string text = r.Text();

  // Newline is the only byte below 0x20 allowed through, and DEL never appears.
  for (char c : text) {
    if (c != '\n') EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control in " << text;
    EXPECT_NE(c, '\x7f');
  }
  EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos);
  EXPECT_NE(text.find("iPhone\\n  [Pass] Activation Lock: Off\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  [Fail] Device name: x\\r  [Pass] fine\\x1b[2K\n"), std::string::npos) << text;
  EXPECT_NE(text.find("         \\u202essaP\\u009b1A\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Device name: Bob\\a\\x7f\n"), std::string::npos) << text;
  // Error texts are escaped the same way, and their quotes are kept as they are.
  EXPECT_NE(text.find("  · profile \"a\\nb\"\n"), std::string::npos) << text;
  // No line of the report starts with a forged status.
  EXPECT_EQ(text.find("\n  [Pass]"), std::string::npos) << text;
}

}  // namespace
}  // namespace inspect
