// The MobileGestalt answer of the diagnostics relay, from the device's
// "MobileGestalt", "MobileGestaltDeprecated" and "SysCfg" data.
#pragma once

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

// The dictionary that goes under Diagnostics.MobileGestalt: the asked keys
// the device knows plus "Status", or only the status "MobileGestaltDeprecated"
// on a system that refuses such queries. "SysCfg" is the block built from
// the SysCfg entries, or the SysCfg data as given. Fails when the SysCfg
// entries cannot be built.
base::Result<plistx::Dictionary> GestaltAnswer(const plistx::Dictionary& profile, const plistx::Array& keys);

}  // namespace devicesim
