// Facts about one product type that the device does not report itself.
#pragma once

#include <string>

#include "devtable/text.h"

namespace devtable {

// Any field may be empty when the fact is not known.
struct Model {
  Text ReleaseDate;       // "2017年9月12日" / "9/12/2017" (month/day/year)
  Text ScreenSize;        // "5.8 英寸" / "5.8 inches"
  Text Chip;              // chip and core layout, "A11 六核" / "A11 Hexa"
  std::string Cores;      // "6"
  std::string Frequency;  // "2.45GHz"
  std::string Resolution; // "1125 x 2436", written as the table has it

  bool operator==(const Model&) const = default;
};

}  // namespace devtable
