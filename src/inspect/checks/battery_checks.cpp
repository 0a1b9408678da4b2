// The battery's checks: health, agreement of the cycle counts, charge cycles
// against the rated count, and signs of a replaced battery.
#include <algorithm>
#include <chrono>
#include <span>
#include <cmath>

#include <fmt/format.h>

#include "devtable/battery_capacity.h"
#include "inspect/text/time_text.h"
#include "inspect/checks/analysis.h"
#include "inspect/checks/battery_internal.h"

namespace inspect {
namespace {

using std::chrono::days;
using std::chrono::floor;

constexpr double kWornBelow = 80;
constexpr auto kLogCurrentFor = days(14);
constexpr int kNewRatingYear = 2023;  // models from this year on are rated for 1000 cycles
constexpr int64_t kOldRating = 500;
constexpr int64_t kNewRating = 1000;


Check batteryCheck(const analysis& a, std::string_view titleKey, Status status, std::string value,
                   std::string detail) {
  return KeyedCheck(a.lang, "categoryBattery", titleKey, status, std::move(value), std::move(detail));
}

// Whole days the log is older than the report, when more than two weeks.
std::optional<int64_t> logAgeDays(const analysis& a, const Battery& b) {
  if (IsZero(b.LogDate)) return std::nullopt;
  const auto age = Elapsed(b.LogDate, a.now);
  if (age <= kLogCurrentFor) return std::nullopt;
  return floor<days>(age).count();
}

// Where the health figure comes from, in words.
std::string healthExplanation(const analysis& a, const Battery& b) {
  std::string computed;
  if (b.HealthPercent > 0)
    computed = a.m.Format("healthComputed",
                          {{"percent", b.HealthPercent}, {"max", b.MaxCapacity}, {"design", b.DesignCapacity}});
  if (b.SystemHealth >= 1) return a.m.JoinClauses({a.m.HealthFromGauge(), computed});
  if (b.LogHealth >= 1 && !b.LogPredates) {
    std::string text = a.m.JoinClauses({a.m.HealthFromLog(DayText(b.LogDate)), computed});
    if (auto age = logAgeDays(a, b)) text = a.m.JoinSentences(text, a.m.HealthLogOld(*age));
    return text;
  }
  std::string text = a.m.Format("healthFromCapacity", {{"max", b.MaxCapacity}, {"design", b.DesignCapacity}});
  return a.m.JoinSentences({text, b.LogNote});
}

Check healthCheck(const analysis& a, const Battery& b) {
  constexpr std::string_view title = "checkBatteryHealth";
  const double health = b.Health();
  if (health <= 0) {
    // Capacities were read, but their ratio is no plausible health.
    std::string detail = b.HasMax && b.HasDesign ? a.m.Format("capacityImplausible", {{"max", b.MaxCapacity},
                                                                                      {"design", b.DesignCapacity}})
                                                 : a.m.CapacityNotRead();
    return batteryCheck(a, title, Status::Unknown, "", std::move(detail));
  }
  std::string value = b.HealthText(a.lang);
  std::string detail = healthExplanation(a, b);
  if (health >= kWornBelow) return batteryCheck(a, title, Status::Pass, std::move(value), std::move(detail));
  return batteryCheck(a, title, Status::Warn, std::move(value), a.m.JoinSentences(detail, a.m.HealthBelow80()));
}

void consistencyCheck(analysis& a, const Battery& b) {
  if (!b.HasCycleCount || !b.HasGaugeCycles || b.CyclesFromLog || b.CycleCount == b.GaugeCycleCount) return;
  a.add(batteryCheck(a, "checkBatteryConsistency", Status::Info, a.m.ValueInconsistent(),
                     a.m.Format("batteryCyclesDisagree", {{"ioreg", b.CycleCount}, {"gauge", b.GaugeCycleCount}})));
}

// The cycles Apple rates the battery of the model for; 0 when the model is
// unknown.
int64_t ratedCycles(const analysis& a) {
  if (!a.known) return 0;
  return a.model.Year < kNewRatingYear ? kOldRating : kNewRating;
}

Check cyclesCheck(const analysis& a, const Battery& b) {
  constexpr std::string_view title = "checkCycles";
  if (!b.HasCycleCount) return batteryCheck(a, title, Status::Unknown, "", "");
  std::string fromLog = b.CyclesFromLog ? a.m.CyclesFromLog(DayText(b.LogDate)) : "";
  std::string value = a.m.ValueCycles(b.CycleCount);
  const int64_t rated = ratedCycles(a);
  if (rated > 0 && b.CycleCount > rated)
    return batteryCheck(a, title, Status::Info, std::move(value),
                        a.m.JoinSentences({a.m.CyclesPastRated(rated), fromLog}));
  return batteryCheck(a, title, Status::Pass, std::move(value), std::move(fromLog));
}

}  // namespace

void batteryChecks(analysis& a) {
  if (!a.r.Battery) {
    a.add(batteryCheck(a, "checkBatteryHealth", Status::Unknown, "", a.m.BatteryUnread()));
    return;
  }
  const Battery& b = *a.r.Battery;
  a.add(healthCheck(a, b));
  consistencyCheck(a, b);
  a.add(cyclesCheck(a, b));
  batterySource(a, b);
}

namespace {

// The two ways a replacement shows: a live cycle count below an earlier
// log's, and a cell made after the device. Each runs only when both of its
// sides were read; otherwise missing says which side was not.
struct comparison {
  bool ran = false;
  std::string finding;
  std::string missing;
};

comparison compareCycles(const analysis& a, const Battery& b) {
  comparison c;
  if (!b.HasCycleCount || b.CyclesFromLog) {
    c.missing = a.m.BatteryNoLiveCycles();
  } else if (!b.HasLogCycles) {
    c.missing = a.m.JoinSentences({a.m.BatteryNoLogCycles(), b.LogNote});
  } else {
    c.ran = true;
    if (b.CycleCount < b.LogCycles)
      c.finding = a.m.Format("batteryLogCyclesHigher",
                             {{"date", DayText(b.LogDate)}, {"logged", b.LogCycles}, {"now", b.CycleCount}});
  }
  return c;
}

comparison compareDates(const analysis& a, const Battery& b) {
  comparison c;
  const std::optional<Time> device = a.deviceMade();
  if (!device) {
    c.missing = a.m.BatteryNoDeviceDate();
    return c;
  }
  if (b.Serial.empty()) {
    c.missing = a.m.BatteryNoCellSerial();
    return c;
  }
  auto [newer, dated] = a.partsNewer({{"battery", b.Serial}});
  if (dated == 0) {
    c.missing = a.m.BatteryNoCellDate();
    return c;
  }
  c.ran = true;
  if (!newer.empty()) c.finding = a.m.BatteryNewer(DayText(newer.front().made), DayText(*device));
  return c;
}

// The battery against its factory record: the serial the factory wrote
// (SysCfg Batt) is not the one the battery reports now. The same comparison
// as the battery's factory check among the parts.
std::string factoryFinding(const analysis& a, const Battery& b) {
  const std::string factory = a.v.sysText("Batt");
  const std::string current = Trim(b.Serial);
  if (factory.empty() || current.empty() || EqualFold(factory, current)) return {};
  return a.m.BatteryFactoryDiffers(factory, current);
}

// Share of a genuine figure by which a reported design capacity may differ
// (cells of one design vary by a few percent between makers and batches).
constexpr double kGenuineTolerance = 0.05;

// The battery's design capacity against the model's genuine cell: an
// aftermarket cell reports its own label, which its health is then
// measured against.
std::string designFinding(const analysis& a, const Battery& b) {
  const std::span<const int> genuine = devtable::GenuineCapacities(a.productType);
  if (genuine.empty() || !b.HasDesign || b.DesignCapacity <= 0) return {};
  int nearest = genuine.front();
  for (int mAh : genuine) {
    if (std::abs(double(b.DesignCapacity - mAh)) <= kGenuineTolerance * mAh) return {};
    if (std::abs(b.DesignCapacity - mAh) < std::abs(b.DesignCapacity - nearest)) nearest = mAh;
  }
  return a.m.Format("batteryDesignDiffers", {{"design", b.DesignCapacity}, {"genuine", int64_t(nearest)}});
}

// The detail of an origin without findings, saying which comparisons ran.
std::string noSignsDetail(const analysis& a, const Battery& b, const comparison& cycles,
                          const comparison& dates) {
  if (cycles.ran && dates.ran) return a.m.BatteryNoSignsDetail();
  if (cycles.ran)
    return a.m.Format("batteryNoSignsCycles", {{"date", DayText(b.LogDate)}, {"missing", dates.missing}});
  return a.m.Format("batteryNoSignsDate", {{"device", DayText(*a.deviceMade())}, {"missing", cycles.missing}});
}

}  // namespace

void batterySource(analysis& a, const Battery& b) {
  constexpr std::string_view title = "checkBatteryOrigin";
  const comparison cycles = compareCycles(a, b);
  const comparison dates = compareDates(a, b);
  const std::vector<std::string> findings{cycles.finding, dates.finding, factoryFinding(a, b), designFinding(a, b)};
  if (std::any_of(findings.begin(), findings.end(), [](const std::string& f) { return !f.empty(); })) {
    a.add(batteryCheck(a, title, Status::Warn, a.m.BatteryReplaced(), a.m.JoinSentences(findings)));
  } else if (cycles.ran || dates.ran) {
    a.add(batteryCheck(a, title, Status::Pass, a.m.BatteryNoSigns(), noSignsDetail(a, b, cycles, dates)));
  } else if (b.HasCycleCount || !b.Serial.empty()) {
    // Something was read, but nothing it could be held against.
    a.add(batteryCheck(a, title, Status::Unknown, "",
                       a.m.BatteryOriginNotCompared(a.m.JoinSentences({cycles.missing, dates.missing}))));
  } else {
    a.add(batteryCheck(a, title, Status::Unknown, "", a.m.BatteryOriginUnread()));
  }
}

}  // namespace inspect
