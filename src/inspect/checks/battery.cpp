// The battery step: the merged record, its health figure and rating, the
// cell's maker and date, and the values of the newest analytics log.
#include "inspect/checks/battery.h"

#include <cmath>

#include "devtable/current.h"
#include "inspect/checks/analysis.h"
#include "inspect/checks/battery_internal.h"
#include "inspect/collect/error_text.h"
#include "inspect/checks/identity.h"
#include "locales/format.h"
#include "locales/messages.h"

namespace inspect {
namespace {

constexpr double kMinHealth = 1;
constexpr double kMaxHealth = 150;
constexpr double kWornBelow = 80;

// The log's value of name, when it has one.
std::optional<int64_t> logValue(const services::AnalyticsBattery& log, const std::string& name) {
  auto it = log.Values.find(name);
  if (it == log.Values.end()) return std::nullopt;
  return it->second;
}

std::optional<int64_t> logHealth(const services::AnalyticsBattery& log) {
  auto health = logValue(log, "MaximumCapacityPercent");
  if (health && healthInWindow(double(*health))) return health;
  return std::nullopt;
}

// Whether the log alone tells something about a battery that no live source
// reported.
bool logHasBattery(const RawData& raw) {
  return raw.Analytics && (logHealth(*raw.Analytics) || logValue(*raw.Analytics, "CycleCount"));
}

}  // namespace

bool healthInWindow(double percent) { return percent >= kMinHealth && percent <= kMaxHealth; }

double computedHealth(const Battery& b) {
  if (!b.HasDesign || !b.HasMax || b.DesignCapacity <= 0) return 0;
  const double percent = 100.0 * double(b.MaxCapacity) / double(b.DesignCapacity);
  return healthInWindow(percent) ? percent : 0;
}

double Battery::Health() const {
  if (SystemHealth >= 1) return double(SystemHealth);
  if (LogHealth >= 1 && !LogPredates) return double(LogHealth);
  return HealthPercent;
}

std::string Battery::HealthSource() const {
  if (SystemHealth >= 1) return "gauge";
  if (LogHealth >= 1 && !LogPredates) return "log";
  return HealthPercent > 0 ? "capacity" : "";
}

double Battery::ShownHealth() const {
  const double health = Health();
  if (!(health > 0) || !std::isfinite(health)) return 0;
  const double whole = double(std::llround(health));  // halves away from zero
  if (health >= kWornBelow || whole < kWornBelow) return whole;
  return std::floor(health * 10) / 10;
}

std::string Battery::HealthText(std::string_view lang) const {
  const double shown = ShownHealth();
  if (shown <= 0) return "";
  if (shown == std::floor(shown)) return locales::In(lang).ValuePercent(static_cast<int64_t>(shown));
  return locales::Format(lang, "valuePercentTenths", {{"percent", shown}});
}

std::pair<std::string, Status> Battery::Rating(std::string_view lang) const {
  const double health = Health();
  if (health <= 0) return {"", Status::Unknown};
  const locales::Messages m = locales::In(lang);
  if (health >= kWornBelow) return {m.RatingGood(), Status::Pass};
  return {m.RatingWorn(), Status::Warn};
}

void Battery::identify(std::string_view lang, Time now, std::optional<Time> deviceMade) {
  Maker = devtable::BatteryMaker(Serial, lang).value_or("");
  Made = PartDate(Serial, now, deviceMade).value_or(Time{});
}

void mergeAnalytics(Battery& b, const RawData& raw, std::string_view lang) {
  if (!raw.Analytics) {
    if (raw.AnalyticsErr) b.LogNote = ErrorText(lang, *raw.AnalyticsErr);
    return;
  }
  const services::AnalyticsBattery& log = *raw.Analytics;
  b.LogFile = log.File;
  b.LogDate = log.Date;
  if (auto health = logHealth(log)) b.LogHealth = *health;
  if (auto cycles = logValue(log, "CycleCount")) {
    b.LogCycles = *cycles;
    b.HasLogCycles = true;
    if (!b.HasCycleCount) {
      b.CycleCount = *cycles;
      b.HasCycleCount = true;
      b.CyclesFromLog = true;
    }
    b.LogPredates = !b.CyclesFromLog && b.CycleCount < b.LogCycles;
  }
  if (auto metric = logValue(log, "BatteryHealthMetric"); metric && b.ResistanceMetric == 0 && !b.LogPredates)
    b.ResistanceMetric = *metric;
}

void analysis::battery() {
  std::optional<Battery> b = parseBattery(raw);
  // A phone whose live sources stayed silent may still have logged its
  // battery: the log's health and cycles are worth a battery of their own.
  if (!b && logHasBattery(raw)) {
    b.emplace();
    b->Present = true;
  }
  if (b) {
    b->identify(lang, now, deviceMade());
    mergeAnalytics(*b, raw, lang);
  }
  r.Battery = std::move(b);
  batteryChecks(*this);
}

}  // namespace inspect
