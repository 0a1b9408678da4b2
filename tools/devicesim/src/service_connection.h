// A host's connection to a port that StartService opened: TLS first when the
// service wants it, then the registered handler runs the service.
#pragma once

#include <map>
#include <string>

#include "device_state.h"
#include "service.h"

namespace devicesim {

void RunService(DeviceState& device, base::Stream& stream, const ServicePort& port,
                const std::map<std::string, ServiceHandler>& registry);

}  // namespace devicesim
