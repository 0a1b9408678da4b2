/*
 * Builds the pairing hooks the command line opens a device with, and the one-line names printed
 * about a device. Each name is read from the phone without a session and filled into the catalogue
 * message whose key is passed in. The same reading serves the chosen-device line and station
 * mode's label. Each line goes to standard error with its control characters escaped.
 */
#include "opening.h"

#include <cstdlib>

#include "inspect/checks/identity.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "lockdown/basic.h"
#include "output.h"

namespace cli {
namespace {

// An unset or empty variable gives kPairingLimit. Text that strtoll cannot read as a number gives
// 0 milliseconds.
std::chrono::milliseconds pairingLimit() {
  if (const char* limit = std::getenv("TARNWICK_TEST_PAIRING_LIMIT_MS"); limit && *limit) {
    return std::chrono::milliseconds(std::strtoll(limit, nullptr, 10));
  }
  return inspect::kPairingLimit;
}

// "Device: Anna’s iPhone · iPhone 15 · UDID …", from what the phone tells
// without a session; an untrusted phone tells its name and model too.
std::string namedAs(const char* key, const std::string& lang, const usbmux::Device& dev) {
  // A failed read gives an empty Basic: the name falls back to the catalogue's fallback name, and
  // an empty model name falls back to the raw product type.
  const lockdown::Basic basic = lockdown::ReadBasic(dev).ValueOrBecauseErrorIsIgnored({});
  const std::string name = basic.DeviceName.empty() ? locales::Format(lang, "deviceFallbackName") : basic.DeviceName;
  const std::string model = inspect::LookupModel(basic.ProductType, lang).first.Name;
  return locales::Format(lang, key,
                         {{"name", name}, {"model", model.empty() ? basic.ProductType : model}, {"udid", dev.UDID}});
}

std::string namedLine(const std::string& lang, const usbmux::Device& dev) {
  return namedAs("cliChosenDevice", lang, dev);
}

void say(const std::string& line) { PrintErr(inspect::TerminalSafe(line) + "\n"); }

}  // namespace

inspect::PairingHooks OpeningHooks(const std::string& lang, const std::string& udid) {
  inspect::PairingHooks hooks;
  hooks.say = say;
  hooks.limit = pairingLimit();
  // The hooks are returned, so lang and udid are captured by copy. The note about other attached
  // devices appears only when no UDID was asked for.
  hooks.chosen = [lang, udid](const inspect::ChosenDevice& chosen) {
    say(namedLine(lang, chosen.device));
    if (udid.empty() && chosen.others > 0) {
      say(locales::Format(lang, "cliOthersAttached", {{"count", static_cast<int64_t>(chosen.others)}}));
    }
  };
  return hooks;
}

std::string DeviceLabel(const std::string& lang, const usbmux::Device& dev) {
  return namedAs("stationDevice", lang, dev);
}

base::Result<inspect::OpenedDevice> OpenWanted(const std::string& lang, const std::string& udid) {
  return inspect::openDevice(lang, udid, OpeningHooks(lang, udid));
}

}  // namespace cli
