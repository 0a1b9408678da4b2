#include "listing.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "inspect/text/terminal_text.h"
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

// Every field comes from the daemon or the device, so every field is shown
// with its control characters escaped: a device name with a line break or
// an escape sequence must not forge or repaint a line.
std::string ListingLine(const ListedDevice& e) {
  using inspect::TerminalSafe;
  return fmt::format("{}  {:<8} {:<12} iOS {:<8} {}\n", TerminalSafe(e.device.UDID),
                     TerminalSafe(e.device.ConnectionType), TerminalSafe(e.productType),
                     TerminalSafe(e.productVersion), TerminalSafe(e.name));
}

base::Status ListDevices(std::FILE* out) {
  std::vector<usbmux::Device> devices = TRY(usbmux::ListDevices());
  for (const usbmux::Device& device : devices) {
    const std::string line = ListingLine(describe(device));
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) return base::Error(std::strerror(errno));
  return base::Ok();
}

}  // namespace cli
