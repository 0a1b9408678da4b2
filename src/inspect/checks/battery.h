// The battery of one device as the report keeps it: readings merged from the
// IORegistry, the gas gauge, the lockdown battery domain and the newest
// analytics log. A Has… flag says that the value beside it was read, since 0
// is a possible reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "inspect/checks/status.h"
#include "inspect/text/time.h"

namespace inspect {

struct RawData;

struct Battery {
  bool Present = false;
  int64_t DesignCapacity = 0;   // mAh
  int64_t MaxCapacity = 0;      // mAh, full-charge capacity
  double HealthPercent = 0;     // 100 × MaxCapacity ÷ DesignCapacity
  int64_t SystemHealth = 0;     // percent, IORegistry MaximumCapacityPercent (1–150)
  int64_t CycleCount = 0;
  int64_t CurrentPercent = 0;   // charge level
  double TemperatureC = 0;
  int64_t VoltageMV = 0;
  int64_t AmperageMA = 0;
  bool IsCharging = false;
  bool ExternalPower = false;
  std::string Serial;
  std::string Maker;
  Time Made;                    // zero when the serial gives no date
  int64_t CurrentMAh = 0;
  bool HasCurrentMAh = false;
  int64_t BootVoltageMV = 0;
  bool AtWarnLevel = false;
  bool AtCriticalLevel = false;
  bool HasWarnLevel = false;
  bool HasCriticalLevel = false;
  bool HasCycleCount = false;
  bool HasTemperature = false;
  bool HasDesign = false;
  bool HasMax = false;
  bool HasCurrentLevel = false;
  int64_t GaugeCycleCount = 0;
  bool HasGaugeCycles = false;
  int64_t LogHealth = 0;        // percent, analytics log MaximumCapacityPercent (1–150)
  int64_t LogCycles = 0;
  bool HasLogCycles = false;
  bool CyclesFromLog = false;
  // The log counted more cycles than the battery has now: it describes the
  // battery fitted before, so its health and metric are not this one's.
  bool LogPredates = false;
  int64_t ResistanceMetric = 0;
  Time LogDate;
  std::string LogFile;
  std::string LogNote;

  // The one health figure shown everywhere: SystemHealth, else LogHealth
  // (unless the log predates the battery), else HealthPercent.
  double Health() const;
  // Where Health() comes from: "gauge" (SystemHealth), "log" (LogHealth),
  // "capacity" (HealthPercent), or empty when no health is known.
  std::string HealthSource() const;
  // Health() as it is shown: a whole percent, except that a figure below 80
  // that would round to 80 keeps one decimal, cut rather than rounded
  // (79.6 stays 79.6), so that the figure never contradicts its warning.
  // 0 when no health is known.
  double ShownHealth() const;
  // ShownHealth() as text in lang ("91%", "79.6%"); empty when no health is
  // known.
  std::string HealthText(std::string_view lang) const;
  // A label and status for the health: "Good" (pass) from 80 %, "Worn"
  // (warn) below; empty and unknown when no health is known.
  std::pair<std::string, Status> Rating(std::string_view lang) const;
  // Names the cell maker and reads the cell's date from the serial.
  // deviceMade, when known, puts the cell's date in the right decade (see
  // PartDate).
  void identify(std::string_view lang, Time now, std::optional<Time> deviceMade = std::nullopt);
};

// Merges the battery's IORegistry entry, the diagnostics' gas gauge and the
// lockdown battery domain; none when no source has a battery.
std::optional<Battery> parseBattery(const RawData& raw);

}  // namespace inspect
