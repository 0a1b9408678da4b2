// The configuration-profile service (MCInstall): the installed profiles
// from the device's "Profiles" and its "CloudConfiguration".
#pragma once

#include "base/stream.h"
#include "service.h"

namespace devicesim {

void ServeProfileService(base::Stream& stream, ServiceContext& context);

}  // namespace devicesim
