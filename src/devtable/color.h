// One colour variant of a product: the codes the device reports for its back
// (DeviceEnclosureColor) and front (DeviceColor), and their names.
#pragma once

#include <string>

#include "devtable/text.h"

namespace devtable {

struct Color {
  std::string back;   // back (enclosure) colour code, exactly as reported
  std::string front;  // front (cover glass) colour code
  Text backName;
  Text frontName;

  bool operator==(const Color&) const = default;
};

}  // namespace devtable
