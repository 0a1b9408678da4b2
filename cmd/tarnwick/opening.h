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

// Opens the wanted device with OpeningHooks.
base::Result<inspect::OpenedDevice> OpenWanted(const std::string& lang, const std::string& udid);

}  // namespace cli
