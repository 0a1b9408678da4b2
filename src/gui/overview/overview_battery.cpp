// The battery card and the battery dialog of the overview.
#include <cmath>

#include "gui/overview/overview_maps.h"
#include "gui/overview/overview_texts.h"
#include "inspect/checks/status.h"
#include "locales/messages.h"

namespace gui {
namespace {

// With the rule "at or below", a level of 20 % is low and 21 % is not.
constexpr int64_t kLowLevel = 20;  // at or below, the level pill is a warning

// The row is dropped when value is empty, so every reading below passes "" when it was not read.
void addReading(QVariantList& rows, const std::string& label, const std::string& value) {
  if (!value.empty()) rows.append(QVariantMap{{"label", Q(label)}, {"value", Q(value)}});
}

// An unknown flag gives "", which addReading then leaves out; a known one gives Yes or No.
std::string yesNo(const locales::Messages& m, bool value, bool known) {
  if (!known) return "";
  return value ? m.ValueYes() : m.ValueNo();
}

// The dialog's readings card, in its fixed order; rows without a value are left out.
QVariantList readings(const locales::Messages& m, std::string_view lang, const inspect::Battery& b) {
  // Each reading has its own "was it read" test: a Has flag, a value above 0, or (for the current)
  // any value other than 0. The resistance is shown as a bare integer.
  QVariantList rows;
  addReading(rows, m.FieldBatteryMaker(), b.Maker);
  addReading(rows, m.FieldManufactured(), DayText(b.Made));
  addReading(rows, m.FieldBatterySerial(), b.Serial);
  addReading(rows, m.FieldDesignCapacity(), b.HasDesign ? m.ValueMAh(b.DesignCapacity) : "");
  addReading(rows, m.FieldCurrentCapacity(), b.HasCurrentMAh ? m.ValueMAh(b.CurrentMAh) : "");
  addReading(rows, m.FieldFullChargeCapacity(), b.HasMax ? m.ValueMAh(b.MaxCapacity) : "");
  addReading(rows, m.FieldVoltage(), VoltsText(lang, b.VoltageMV));
  addReading(rows, m.FieldBootVoltage(), VoltsText(lang, b.BootVoltageMV));
  addReading(rows, m.StatCurrent(), b.AmperageMA != 0 ? m.ValueMA(b.AmperageMA) : "");
  addReading(rows, m.FieldAtWarnLevel(), yesNo(m, b.AtWarnLevel, b.HasWarnLevel));
  addReading(rows, m.FieldAtCriticalLevel(), yesNo(m, b.AtCriticalLevel, b.HasCriticalLevel));
  addReading(rows, m.FieldResistance(), b.ResistanceMetric > 0 ? std::to_string(b.ResistanceMetric) : "");
  addReading(rows, m.StatLogHealth(), b.LogHealth > 0 ? m.ValuePercent(b.LogHealth) : "");
  addReading(rows, m.StatLogCycles(), b.HasLogCycles ? m.ValueCycles(b.LogCycles) : "");
  addReading(rows, m.StatLogDate(), DayText(b.LogDate));
  return rows;
}

}  // namespace

QVariantMap BatteryMap(std::string_view lang, const inspect::Battery& b) {
  const locales::Messages m = locales::In(lang);
  // The card and the ring both hang on this rounded figure: it is none when the health is 0,
  // negative or not finite.
  const std::optional<int64_t> health = RoundedHealth(b);
  const std::optional<double> watts = ChargingWatts(b);
  // The rating's text and its status come from one call, so the two always agree.
  const auto [ratingText, ratingStatus] = b.Rating(lang);
  QVariantMap map;
  // The card.
  map["levelShown"] = b.HasCurrentLevel;
  // The text is empty without a level, while levelLow below is still worked out from
  // CurrentPercent.
  map["levelText"] = b.HasCurrentLevel ? Q(m.ValuePercent(b.CurrentPercent)) : QString();
  map["levelLow"] = b.CurrentPercent <= kLowLevel;
  map["charging"] = b.IsCharging;
  map["wattsText"] = watts ? Q(locales::Format(lang, "valueWatts", {{"watts", *watts}})) : QString();
  map["healthText"] = Q(b.HealthText(lang));
  map["cyclesText"] = b.HasCycleCount ? Q(m.ValueCycles(b.CycleCount)) : QString();
  // The "no health" note is shown only when there is neither a usable health figure nor a cycle
  // count.
  map["noHealth"] = !health && !b.HasCycleCount;
  // The dialog.
  map["chargingText"] = Q(ChargingText(lang, b));
  // The dialog reuses the card's texts (here and for ringLabel), so the two never show different
  // figures.
  map["chargeLevelText"] = map["levelText"];
  map["temperatureText"] =
      b.HasTemperature ? Q(locales::Format(lang, "valueCelsius", {{"celsius", b.TemperatureC}})) : QString();
  // A fraction for the gauge, e.g. 85 % gives 0.85; -1 tells the QML there is no level.
  map["level"] = b.HasCurrentLevel ? double(b.CurrentPercent) / 100 : -1.0;
  map["ratingText"] = Q(ratingText);
  map["ratingStatus"] = Q(inspect::StatusString(ratingStatus));
  map["ringShown"] = health.has_value();
  map["ringLabel"] = map["healthText"];
  // The ring's fill is b.Health() over 100, and 0 when the ring is hidden.
  map["ringFraction"] = health ? b.Health() / 100 : 0.0;
  map["readings"] = readings(m, lang, b);
  // The battery's own note is wrapped in the localized sentence; without a note the text is empty.
  map["logNote"] = b.LogNote.empty() ? QString() : Q(locales::Format(lang, "batteryLogNote", {{"note", b.LogNote}}));
  return map;
}

}  // namespace gui
