// Parts fitted between two attachments: a repair shop's battery or display
// swap, so that the same phone (same UDID, ECID and serial) comes back with
// other part serials. A profile names its replacement parts under "Swaps"
// (kit name → the values that change, in the profile's own form); see
// profiles/README.md.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

// The profile dictionary with the named kits fitted, in order. A kit is
// merged into the profile: dictionaries key by key, arrays of dictionaries
// entry by entry matched on "Name" (IORegistry entries) or "Path" (files;
// an unmatched one is added), anything else replaced. Fails, changing
// nothing, when a kit is not in the profile's Swaps.
base::Result<plistx::Dictionary> FitParts(const plistx::Dictionary& profile, const std::vector<std::string>& kits);

}  // namespace devicesim
