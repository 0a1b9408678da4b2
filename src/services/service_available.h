// Whether the device lets a service be started at all (used to look for
// services that only a modified system offers, such as "com.apple.afc2").
#pragma once

#include <string>

#include "base/result.h"
#include "lockdown/client.h"

namespace services {

// Starts the service and, when that works, connects to it once and hangs up
// (a failed connection is ignored). Returns true when it started, false
// when the device refuses it as invalid or prohibited; any other failure
// (transport, broken client, …) is returned as an error.
base::Result<bool> ServiceAvailable(lockdown::Client& client, const std::string& name);

}  // namespace services
