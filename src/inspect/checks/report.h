// The analysed result of an inspection: graded checks, display sections,
// raw values by source, and what the report sums up from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "inspect/checks/battery.h"
#include "inspect/checks/status.h"
#include "inspect/text/time.h"

namespace inspect {

// One value of a comparison (the factory and read columns).
struct Reading {
  std::string Value;
  std::string Date;  // a date belonging to the value, may be empty
  bool ID = false;   // Value is a device identifier the window can hide
  bool operator==(const Reading&) const = default;
};

struct Check {
  std::string Category;  // localised category name
  std::string Title;
  std::string Value;
  inspect::Status Status = inspect::Status::Unknown;
  std::string Detail;
  Reading Factory;
  Reading Read;
  std::string Short;
  // The same in every language, for programs and records that outlive the
  // report: the catalogue key of the category ("categoryBattery") and a
  // stable id of the title, which is its catalogue key ("checkBatteryHealth"),
  // "checkPartFactory.<part key>" for a part's factory comparison
  // ("checkPartFactory.partBattery"), or "imei" and "imei2".
  std::string CategoryKey;
  std::string TitleKey;
  // What is wrong, in words, where Value alone does not say it (an IMEI
  // whose check digit is wrong): issue lists show it instead of Value.
  std::string Problem;

  // Short when set, else Title.
  const std::string& Name() const { return Short.empty() ? Title : Short; }
  // Title, then a space and Value when there is one.
  std::string Headline() const { return Value.empty() ? Title : Title + " " + Value; }
  // Problem when set, else Value: what an issue list says after the title.
  const std::string& Finding() const { return Problem.empty() ? Value : Problem; }
  bool operator==(const Check&) const = default;
};

struct CategoryStatus {
  std::string Name;
  inspect::Status Status = inspect::Status::Unknown;
  bool operator==(const CategoryStatus&) const = default;
};

struct Field {
  std::string Label;
  std::string Value;
  bool operator==(const Field&) const = default;
};

struct Section {
  std::string Title;
  std::string Note;
  std::vector<Field> Fields;
  bool operator==(const Section&) const = default;
};

struct RawGroup {
  std::string Source;
  std::vector<Field> Items;
  bool operator==(const RawGroup&) const = default;
};

// The device headline.
struct Summary {
  std::string DeviceName;
  std::string Marketing;
  std::string ProductType;
  std::string Capacity;
  std::string Color;
  std::string ColorName;
  std::string ColorHex;
  std::string IOS;
  std::string Region;
  std::string ModelNumber;
  std::string Serial;
  std::string IMEI;
  bool operator==(const Summary&) const = default;
};

// One installed configuration profile as the report lists it.
struct ProfileEntry {
  std::string Identifier;
  std::string Name;
  std::string Organization;
  bool MDM = false;
  bool operator==(const ProfileEntry&) const = default;
};

// One installed app that is a known jailbreak or system-modification tool.
struct AppEntry {
  std::string BundleID;
  std::string Name;
  std::string Version;
  std::string Type;
  std::string Reason;
  bool operator==(const AppEntry&) const = default;
};

// The earlier inspection of the same device that a report is compared
// with ("since the last inspection"), as the history recorded it.
struct PreviousInspection {
  int64_t ID = 0;  // its number in the history
  inspect::Time Time;
  std::string Station;  // the computer that inspected it
  // The earlier serial numbers the comparison shows: identifiers of this
  // phone's parts, hidden with the others (Identifiers).
  std::vector<std::string> Serials;
  bool operator==(const PreviousInspection&) const = default;
};

struct Report {
  std::string Lang;
  inspect::Time Time;
  // The saved capture the report was made from; empty when the device was
  // read now. Whoever wrote a capture chose its contents and its time, so a
  // report made from one says so in its header and its JSON.
  std::string CaptureFile;
  std::string UDID;
  inspect::Summary Summary;
  std::vector<Check> Checks;
  std::vector<Section> Sections;
  std::optional<inspect::Battery> Battery;
  std::vector<AppEntry> Apps;
  int64_t AppCount = 0;
  std::vector<ProfileEntry> Profiles;
  std::vector<std::string> Manual;
  std::vector<std::string> Errors;
  std::vector<RawGroup> Raw;
  // Set when the report compares this inspection with an earlier one.
  std::optional<PreviousInspection> Previous;

  // One status per category of Categories(Lang), in that order: the most
  // serious status of its checks, unknown when it has none.
  std::vector<CategoryStatus> CategoryStatuses() const;
  // The failed checks, then the warnings, each in category order and
  // otherwise in report order.
  std::vector<Check> Issues() const;
  // The overall verdict text and its status.
  std::pair<std::string, Status> Verdict() const;
  // The verdict as a stable code, the same in every language: "problems"
  // (a check failed), "attention" (a check warns), "incomplete" (no problem,
  // but a check is unknown) or "clean".
  std::string VerdictCode() const;
  // Each issue of Issues() as one self-contained text in Lang:
  // "{title}: {finding}", or the title and the status when the check has
  // no finding.
  std::vector<std::string> IssueTexts() const;

  // The plain-text report, every line ended by a newline. Device texts are
  // shown with control characters escaped (see TerminalSafe).
  std::string Text() const;
  // The JSON report: two-space indentation, lists without entries as null,
  // "<", ">" and "&" written as \u003c, \u003e and \u0026, control
  // characters escaped, and valid UTF-8 whatever the device sent. Fails only
  // when the encoder does.
  base::Result<std::string> JSON() const;
  // Every identifier value the report shows, in each form it is shown, once
  // each: what Masked (mask.h) hides.
  std::vector<std::string> Identifiers() const;
};

// A check with the fields most checks set; readings and Short stay empty.
Check MakeCheck(std::string category, std::string title, Status status, std::string value = {},
                std::string detail = {});
// The same from catalogue keys: the category and title are formatted in
// lang, and the keys are kept as CategoryKey and TitleKey.
Check KeyedCheck(std::string_view lang, std::string_view categoryKey, std::string_view titleKey, Status status,
                 std::string value = {}, std::string detail = {});

// The issue text of one check in lang (see Report::IssueTexts).
std::string IssueText(const Check& check, std::string_view lang);

// The six category names in display order, in lang ("Other" is not one).
std::vector<std::string> Categories(std::string_view lang);

// The marketing capacity of a byte count: 127,968,497,664 gives "128 GB".
std::string NominalCapacity(int64_t bytes);

}  // namespace inspect
