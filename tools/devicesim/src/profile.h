// A simulated phone as a folder: device.plist (identity, connection,
// lockdown domains, pairing, services, faults) and data.plist (what the
// on-device services serve). See profiles/README.md for the format.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "plistx/value.h"
#include "service.h"

namespace devicesim {

struct Profile {
  std::string name;         // the folder's name, e.g. "clean-iphone15"
  plistx::Dictionary dict;  // device.plist and data.plist merged; tests may change it before attaching
  Faults faults;            // read from the "Faults" entry at load time; change this, not the entry
};

// Loads a profile folder (a path to its device.plist works too). data.plist
// is optional; a top-level key in both files is an error.
base::Result<Profile> LoadProfile(const std::string& folder);

// Every profile folder under dir, in name order.
base::Result<std::vector<Profile>> LoadProfiles(const std::string& dir);

// The folder of the profiles shipped with the simulator.
std::string ShippedProfilesDir();

// Reads a "Faults" dictionary (keys as in profiles/README.md).
Faults ReadFaults(const plistx::Dictionary& faults);

}  // namespace devicesim
