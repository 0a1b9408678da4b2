// The device table: product type → facts and colour names, battery serial
// prefix → cell maker.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devtable/color.h"
#include "devtable/model.h"
#include "devtable/text.h"

namespace devtable {

struct Table {
  std::string Version;
  // Product type ("iPhone10,3") → its colour variants, in table order.
  std::map<std::string, std::vector<Color>, std::less<>> colors;
  // Product type → facts.
  std::map<std::string, Model, std::less<>> models;
  // Two-character battery serial prefix, as written in the table → maker.
  std::map<std::string, Text, std::less<>> batteries;

  // The name of the back colour `code` of productType in lang: the first
  // variant whose back code equals code exactly. A found name may be empty
  // (the table knows the code but not its name); nullopt when not found or
  // when code is empty.
  std::optional<std::string> BackColor(std::string_view productType, std::string_view code,
                                       std::string_view lang) const;
  // The same for the front colour.
  std::optional<std::string> FrontColor(std::string_view productType, std::string_view code,
                                        std::string_view lang) const;

  // The cell maker named by the first two characters of a battery serial,
  // compared in upper case. nullopt when the serial is shorter than two
  // bytes or the prefix is not in the table.
  std::optional<std::string> BatteryMaker(std::string_view serial, std::string_view lang) const;

  // The facts about productType; an empty Model when it is not in the table.
  const Model& ModelOf(std::string_view productType) const;
};

}  // namespace devtable
