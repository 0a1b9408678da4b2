// The working record of one analysis: the raw data, the report being built,
// and what every check step shares. Each step appends its checks to
// r.Checks in Analyze's fixed order; nothing reorders them later.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/checks/identity.h"
#include "inspect/collect/raw_data.h"
#include "inspect/checks/report.h"
#include "inspect/checks/view.h"
#include "locales/messages.h"

namespace inspect {

// A part found to be newer than the device.
struct newerPart {
  std::string name;
  std::string serial;
  Time made;
};

class analysis {
 public:
  analysis(const RawData& raw, Time now, std::string lang);

  const RawData& raw;
  inspect::view v;
  locales::Messages m;
  std::string lang;
  Time now;
  Report r;
  std::string productType;
  Model model;
  bool known = false;
  std::string modelNumber;
  std::string regionInfo;
  bool telephony = false;
  std::optional<SerialDate> mfg;

  // Appends a check to the report.
  void add(Check check) { r.Checks.push_back(std::move(check)); }

  // The device headline.
  void summary();

  // Identity (basics.cpp, identity.cpp).
  void basics();
  void identity();
  void addresses();
  // The decoded manufacturing week of the serial as text, or empty.
  std::string made() const;
  // The Sunday ending the manufacturing week, when the serial gave an
  // unambiguous one.
  std::optional<Time> deviceMade() const;
  // Parts (label → serial) made after the device, by label, and how many
  // parts gave a date.
  std::pair<std::vector<newerPart>, int> partsNewer(const std::map<std::string, std::string>& parts) const;

  // Security and management (security.cpp).
  void security();
  // (Activation Lock on, known, note).
  struct FindMy {
    bool on = false;
    bool known = false;
    std::string note;
  };
  FindMy findMyState() const;
  void jailbreak();

  // Cellular, setup (cellular.cpp).
  void cellular();
  void other();

  // Battery (battery.cpp).
  void battery();

  // Parts and factory records (parts.cpp).
  void faceID();
  void touchID();
  void factory();
  void partDates();
};

// Creates the analysis record of raw at now in lang: the report's language,
// time, UDID and error texts, and the model facts the steps share.
analysis newAnalysis(const RawData& raw, Time now, std::string_view lang);

// Raw data in, finished report out. Pure: the same inputs give the same
// report, and raw is never changed. captureFile names the saved capture raw
// was loaded from (the report then says so); empty for a device read now.
Report Analyze(const RawData& raw, Time now, std::string_view lang, std::string_view captureFile = {});

// The things to check by hand on the device, in lang.
std::vector<std::string> manualChecks(std::string_view lang, std::string_view productType);

// Display sections of the report (text report, window).
std::vector<Section> buildSections(const analysis& a, const std::optional<Battery>& battery);
// All raw values by source.
std::vector<RawGroup> buildRaw(std::string_view lang, const RawData& raw);

}  // namespace inspect
