// What a device tells about itself without a session: enough for a device
// list.
#pragma once

#include <string>

#include "base/result.h"
#include "usbmux/usbmux.h"

namespace lockdown {

// Values of the root domain; each is empty when the device did not give it
// as text.
struct Basic {
  std::string DeviceName;
  std::string ProductType;
  std::string ProductVersion;
  std::string DeviceClass;
};

// Connects to dev, reads the four values without a session and closes.
// Returns the connection error when lockdownd cannot be reached; a value the
// device refuses is left empty without an error.
base::Result<Basic> ReadBasic(const usbmux::Device& dev);

}  // namespace lockdown
