#include "listing.h"

#include <fmt/format.h>

#include "lockdown/basic.h"

namespace cli {
namespace {

// Reads what the device tells without a session. An untrusted or silent
// device is still listed, with the fields it did not give left empty.
ListedDevice describe(const usbmux::Device& device) {
  ListedDevice entry{device, {}, {}, {}};
  lockdown::Basic basic = lockdown::ReadBasic(device).ValueOrBecauseErrorIsIgnored({});
  entry.name = basic.DeviceName;
  entry.productType = basic.ProductType;
  entry.productVersion = basic.ProductVersion;
  return entry;
}

}  // namespace

std::string ListingLine(const ListedDevice& e) {
  return fmt::format("{}  {:<8} {:<12} iOS {:<8} {}\n", e.device.UDID, e.device.ConnectionType, e.productType,
                     e.productVersion, e.name);
}

base::Status ListDevices(std::FILE* out) {
  std::vector<usbmux::Device> devices = TRY(usbmux::ListDevices());
  for (const usbmux::Device& device : devices) {
    const std::string line = ListingLine(describe(device));
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return base::Ok();
}

}  // namespace cli
