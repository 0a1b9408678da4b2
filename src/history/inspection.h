// One recorded inspection as the history keeps it: a plain record that the
// front ends fill and the store writes, reads back and lists. Categories,
// titles and the verdict are stable keys, the same in every language; the
// capture lets the whole report be made again in any language.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inspect/checks/status.h"
#include "inspect/text/time.h"

namespace history {

// The identities of the device inspected, as the report shows them.
struct DeviceKeys {
  std::string UDID;
  std::string ECID;  // upper-case hexadecimal without prefix, as the report shows it
  std::string Serial;
  std::string IMEI;
  std::string IMEI2;
  std::string ProductType;  // "iPhone15,4"
  std::string IOSVersion;   // "18.3.1"
  std::string IOSBuild;     // "22D72"
  std::string Name;         // the name its owner gave it
  bool operator==(const DeviceKeys&) const = default;
};

// How many checks ended with each status.
struct StatusCounts {
  int Pass = 0;
  int Info = 0;
  int Warn = 0;
  int Fail = 0;
  int Unknown = 0;
  bool operator==(const StatusCounts&) const = default;
};

// One graded check: its category and title by their stable keys
// (inspect::Check::CategoryKey, TitleKey), its status, and its value as
// the recorded report showed it.
struct CheckRecord {
  std::string Category;
  std::string Title;
  inspect::Status Status = inspect::Status::Unknown;
  std::string Value;
  bool operator==(const CheckRecord&) const = default;
};

struct BatteryRecord {
  std::optional<double> Health;  // percent
  std::optional<int64_t> Cycles;
  std::string Serial;
  bool operator==(const BatteryRecord&) const = default;
};

struct Inspection {
  int64_t ID = 0;  // given by the store when recorded; 0 before
  inspect::Time Time;
  std::string Station;         // the host name of the computer that inspected
  std::string ProgramVersion;  // of Tarnwick
  DeviceKeys Device;
  std::string Verdict;  // the verdict's code
  StatusCounts Counts;
  std::vector<CheckRecord> Checks;  // in report order
  BatteryRecord Battery;
  std::map<std::string, std::string> Parts;  // part key → serial it reported
  std::vector<uint8_t> Capture;              // the saved capture (inspect::EncodeCapture), uncompressed
  bool operator==(const Inspection&) const = default;
};

// One line of a list of inspections.
struct Listing {
  int64_t ID = 0;
  inspect::Time Time;
  std::string Station;
  std::string Serial;
  std::string ProductType;
  std::string IOSVersion;
  std::string Verdict;
  std::optional<double> BatteryHealth;
  std::optional<int64_t> BatteryCycles;
  bool operator==(const Listing&) const = default;
};

}  // namespace history
