// The -list mode: one line per attached device.
#pragma once

#include <cstdio>
#include <string>

#include "base/result.h"
#include "usbmux/usbmux.h"

namespace cli {

// What a device tells without a session; fields stay empty when unread.
struct ListedDevice {
  usbmux::Device device;
  std::string name, productType, productVersion;
};

// "%s  %-8s %-12s iOS %-8s %s\n": UDID, connection type, product type,
// iOS version, device name.
std::string ListingLine(const ListedDevice& entry);

// Lists the devices usbmuxd reports (USB first) on out. A device that does
// not answer without a session is listed with what is known.
base::Status ListDevices(std::FILE* out);

}  // namespace cli
