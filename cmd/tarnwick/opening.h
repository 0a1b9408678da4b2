// How the command line opens its device: it names the phone it picked (and
// says when others are attached and -udid was not given), and waits for the
// user's answer on the phone up to the pairing time limit.
#pragma once

#include <string>

#include "inspect/collect/open_device.h"

namespace cli {

// The pairing hooks of the -report, -json and -dump-ioreg modes. The time
// limit is kPairingLimit, or the milliseconds in
// TARNWICK_TEST_PAIRING_LIMIT_MS, which only the tests set.
inspect::PairingHooks OpeningHooks(const std::string& lang, const std::string& udid);

// "Anna’s iPhone · iPhone 15 · UDID …": the device as station mode names
// it in every line about it, from what it tells without a session.
std::string DeviceLabel(const std::string& lang, const usbmux::Device& dev);

// Opens the wanted device with OpeningHooks.
base::Result<inspect::OpenedDevice> OpenWanted(const std::string& lang, const std::string& udid);

}  // namespace cli
