/*
 * Lists a battery's values as labelled fields in lang. Each field is added only when its flag or
 * its value shows that it was read.
 */
#include "inspect/report/battery_fields.h"

#include "locales/messages.h"

namespace inspect {

std::vector<Field> BatteryFields(const Battery& b, std::string_view lang) {
  if (!b.Present) return {};
  const locales::Messages m = locales::In(lang);
  std::vector<Field> fields;
  if (b.HasDesign) fields.push_back({m.FieldDesignCapacity(), m.ValueMAh(b.DesignCapacity)});
  if (b.HasMax) fields.push_back({m.FieldFullChargeCapacity(), m.ValueMAh(b.MaxCapacity)});
  if (b.HasCurrentLevel) fields.push_back({m.FieldChargeLevel(), m.ValuePercent(b.CurrentPercent)});
  // A resistance metric of zero or below, and a voltage of exactly zero, count as not read.
  if (b.ResistanceMetric > 0) fields.push_back({m.FieldResistance(), m.ResistanceValue(b.ResistanceMetric)});
  if (b.VoltageMV != 0) fields.push_back({m.FieldVoltage(), m.ValueMV(b.VoltageMV)});
  if (!b.Serial.empty()) {
    fields.push_back({m.FieldBatterySerial(), b.Serial});
    // The maker is listed only together with a serial number.
    if (!b.Maker.empty()) fields.push_back({m.FieldBatteryMaker(), b.Maker});
  }
  return fields;
}

}  // namespace inspect
