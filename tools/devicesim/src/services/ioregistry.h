// Answers IORegistry queries from a device's "IORegistry" data: one entry
// found by plane, entry name and class (its own or one it derives from), or
// the whole tree of a plane.
#pragma once

#include <optional>
#include <string>

#include "plistx/value.h"

namespace devicesim {

struct IORegistryQuery {
  std::string plane;      // "IOService", "IODeviceTree" or empty for any
  std::string name;       // entry name, empty for any
  std::string className;  // entry class, empty for any
};

// The properties of the first matching entry, or the tree of the plane when
// only a plane (or a plane and its root's name) is asked for; nothing when
// no entry matches.
std::optional<plistx::Dictionary> LookUpIORegistry(const plistx::Dictionary& section, const IORegistryQuery& query);

}  // namespace devicesim
