// Who a device is: model and region names, unit kinds, serial-number dates,
// IMEI check digits, and the dates of parts by their serials.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inspect/checks/status.h"
#include "inspect/text/time.h"

namespace inspect {

// The built-in knowledge of one product type; the zero Model stands for an
// unknown product type.
struct Model {
  std::string Name;
  int Year = 0;
  bool operator==(const Model&) const = default;
};

// The manufacturing week decoded from a 12-character serial number.
struct SerialDate {
  int Year = 0;
  int Week = 0;
  bool Ambiguous = false;  // the year may be ten years off
  // "week 23 of 2017", with a note when Ambiguous.
  std::string Text(std::string_view lang) const;
  bool operator==(const SerialDate&) const = default;
};

// The model of productType (SE names localised) and whether it is known.
std::pair<Model, bool> LookupModel(std::string_view productType, std::string_view lang);

// The localised region name of a RegionInfo such as "CH/A", or nothing.
std::optional<std::string> RegionName(std::string_view regionInfo, std::string_view lang);

// What the first character of a model number says about the unit.
struct UnitKind {
  std::string Prefix;
  std::string Label;
  inspect::Status Status = inspect::Status::Unknown;
  std::string Detail;
};
UnitKind UnitKindOf(std::string_view modelNumber, std::string_view lang);

// The manufacturing week of a 12-character serial; hintYear is the model's
// release year (0 when unknown); now bounds the candidate years.
std::optional<SerialDate> DecodeSerial(std::string_view serial, int hintYear, Time now);

// Whether a string of decimal digits passes the Luhn check.
bool LuhnValid(std::string_view digits);

// Midnight UTC of an ISO 8601 week date (weekday 1 Monday … 7 Sunday).
Time isoDate(int year, int week, int weekday);

// A component's manufacturing date from its serial (last year digit, ISO
// week and weekday in characters 4–7). With deviceMade set, the year is the
// earliest with that digit from the year before the device's (its ISO
// week-year) up to now, and none fitting leaves the part undated; without
// it, the latest not after now. A date after now is no date.
std::optional<Time> PartDate(std::string_view serial, Time now, std::optional<Time> deviceMade = std::nullopt);

}  // namespace inspect
