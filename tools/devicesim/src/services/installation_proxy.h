// The installation proxy: answers Browse with the device's "Apps", a page
// at a time, then "Complete".
#pragma once

#include "base/stream.h"
#include "service.h"

namespace devicesim {

void ServeInstallationProxy(base::Stream& stream, ServiceContext& context);

}  // namespace devicesim
