// Reading the battery out of the raw data: the IORegistry entry (with its
// nested BatteryData), the diagnostics' gas gauge and the lockdown battery
// domain, merged with a fixed priority.
#include <initializer_list>

#include "inspect/checks/battery.h"
#include "inspect/checks/battery_internal.h"
#include "inspect/collect/raw_data.h"
#include "inspect/checks/view.h"

namespace inspect {
namespace {

constexpr std::string_view kBatteryDomain = "com.apple.mobile.battery";

// The battery's IORegistry properties: the entry's own, then its BatteryData.
class registry {
 public:
  explicit registry(const plistx::Dictionary& own)
      : m_own(own), m_data(plistx::Dict(plistx::Get(own, "BatteryData"))) {}

  // The first key that reads as a number, each key looked up among the
  // entry's own properties and then inside BatteryData.
  std::optional<int64_t> num(std::initializer_list<std::string_view> keys) const {
    for (std::string_view key : keys) {
      if (auto n = NumberOf(plistx::Get(m_own, key))) return n;
      if (m_data)
        if (auto n = NumberOf(plistx::Get(*m_data, key))) return n;
    }
    return std::nullopt;
  }

  // A boolean among the entry's own properties only.
  std::optional<bool> flag(std::string_view key) const {
    const plistx::Value* v = plistx::Get(m_own, key);
    if (!v || !v->IsBool()) return std::nullopt;
    return plistx::Bool(v);
  }

  // The cell's serial: the entry's own when it is printable text, else
  // BatteryData's.
  std::string serial() const {
    std::string own = TrimmedText(plistx::Get(m_own, "Serial"));
    if (!own.empty() || !m_data) return own;
    return TrimmedText(plistx::Get(*m_data, "Serial"));
  }

 private:
  const plistx::Dictionary& m_own;
  const plistx::Dictionary* m_data;
};

// The first of the candidates whose reading passes its test.
struct candidate {
  std::optional<int64_t> value;
  bool (*accept)(int64_t);
};

std::optional<int64_t> firstAccepted(std::initializer_list<candidate> candidates) {
  for (const candidate& c : candidates)
    if (c.value && c.accept(*c.value)) return c.value;
  return std::nullopt;
}

bool positive(int64_t n) { return n > 0; }
bool aboveHundred(int64_t n) { return n > 100; }  // mAh, not the percent scale
bool percent(int64_t n) { return n >= 0 && n <= 100; }

void setDesign(Battery& b, std::optional<int64_t> design) {
  if (!design) return;
  b.DesignCapacity = *design;
  b.HasDesign = true;
}

void setMax(Battery& b, std::optional<int64_t> max) {
  if (!max) return;
  b.MaxCapacity = *max;
  b.HasMax = true;
}

void setCycles(Battery& b, std::optional<int64_t> cycles) {
  if (!cycles) return;
  b.CycleCount = *cycles;
  b.HasCycleCount = true;
}

// The charge level and charging state from the lockdown battery domain,
// where the battery's own readings did not give them.
void fillFromLockdown(Battery& b, const view& v, bool chargingRead) {
  if (!b.HasCurrentLevel) {
    if (auto level = v.domainNum(kBatteryDomain, "BatteryCurrentCapacity")) {
      b.CurrentPercent = *level;
      b.HasCurrentLevel = true;
    }
  }
  if (!chargingRead) b.IsCharging = v.domainBool(kBatteryDomain, "BatteryIsCharging").value_or(false);
}

Battery fromGauge(const plistx::Dictionary& gauge) {
  Battery b;
  b.Present = true;
  setDesign(b, NumberOf(plistx::Get(gauge, "DesignCapacity")));
  setMax(b, firstAccepted({{NumberOf(plistx::Get(gauge, "FullChargeCapacity")), aboveHundred}}));
  b.HealthPercent = computedHealth(b);
  setCycles(b, NumberOf(plistx::Get(gauge, "CycleCount")));
  return b;
}

void readCapacities(Battery& b, const registry& reg) {
  setDesign(b, reg.num({"DesignCapacity"}));
  setMax(b, firstAccepted({{reg.num({"NominalChargeCapacity"}), positive},
                           {reg.num({"AppleRawMaxCapacity"}), positive},
                           {reg.num({"MaxCapacity"}), aboveHundred}}));
  b.HealthPercent = computedHealth(b);
  if (auto system = reg.num({"MaximumCapacityPercent"}); system && healthInWindow(double(*system)))
    b.SystemHealth = *system;
}

void readState(Battery& b, const registry& reg) {
  if (auto metric = reg.num({"BatteryHealthMetric"})) b.ResistanceMetric = *metric;
  if (auto level = reg.num({"CurrentCapacity"}); level && percent(*level)) {
    b.CurrentPercent = *level;
    b.HasCurrentLevel = true;
  }
  if (auto temperature = reg.num({"Temperature"})) {  // hundredths of a degree
    b.TemperatureC = double(*temperature) / 100.0;
    b.HasTemperature = true;
  }
  if (auto mah = reg.num({"AppleRawCurrentCapacity"})) {
    b.CurrentMAh = *mah;
    b.HasCurrentMAh = true;
  }
  b.BootVoltageMV = reg.num({"BootVoltage"}).value_or(0);
  b.VoltageMV = reg.num({"Voltage", "AppleRawBatteryVoltage"}).value_or(0);
  b.AmperageMA = reg.num({"InstantAmperage", "Amperage"}).value_or(0);
}

// Returns whether IsCharging was read.
bool readFlags(Battery& b, const registry& reg) {
  if (auto warn = reg.flag("AtWarnLevel")) {
    b.AtWarnLevel = *warn;
    b.HasWarnLevel = true;
  }
  if (auto critical = reg.flag("AtCriticalLevel")) {
    b.AtCriticalLevel = *critical;
    b.HasCriticalLevel = true;
  }
  b.ExternalPower = reg.flag("ExternalConnected").value_or(false);
  auto charging = reg.flag("IsCharging");
  b.IsCharging = charging.value_or(false);
  return charging.has_value();
}

Battery fromRegistry(const plistx::Dictionary& own, const plistx::Dictionary* gauge, bool& chargingRead) {
  const registry reg(own);
  Battery b;
  b.Present = true;
  readCapacities(b, reg);
  setCycles(b, reg.num({"CycleCount"}));
  readState(b, reg);
  chargingRead = readFlags(b, reg);
  b.Serial = reg.serial();
  if (auto gaugeCycles = gauge ? NumberOf(plistx::Get(*gauge, "CycleCount")) : std::nullopt) {
    b.GaugeCycleCount = *gaugeCycles;
    b.HasGaugeCycles = true;
    // The gauge's count is as live as the IORegistry's: where the entry has
    // none, it is the count, rather than an older log's.
    if (!b.HasCycleCount) setCycles(b, gaugeCycles);
  }
  return b;
}

}  // namespace

std::optional<Battery> parseBattery(const RawData& raw) {
  const view v(raw);
  const plistx::Dictionary* gauge = raw.DiagAll ? plistx::Dict(plistx::Get(*raw.DiagAll, "GasGauge")) : nullptr;
  Battery b;
  bool chargingRead = false;
  if (raw.BatteryReg) {
    b = fromRegistry(*raw.BatteryReg, gauge, chargingRead);
  } else if (gauge) {
    b = fromGauge(*gauge);
  } else {
    if (!v.domainNum(kBatteryDomain, "BatteryCurrentCapacity")) return std::nullopt;
    b.Present = true;
  }
  fillFromLockdown(b, v, chargingRead);
  return b;
}

}  // namespace inspect
