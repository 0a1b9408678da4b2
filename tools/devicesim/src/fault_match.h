// Which lockdown requests a fault applies to. A pattern is a request name
// ("GetValue", "StartService"), optionally narrowed by ":" and the domain,
// key or service the request names ("GetValue:com.apple.disk_usage",
// "StartService:com.apple.afc2"). An empty pattern matches nothing.
#pragma once

#include <string>

#include "plistx/value.h"

namespace devicesim {

bool FaultMatches(const std::string& pattern, const plistx::Dictionary& request);

}  // namespace devicesim
