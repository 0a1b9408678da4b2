#include "service.h"

namespace devicesim {

void RegisterBuiltinServices(std::map<std::string, ServiceHandler>& registry) {}

}  // namespace devicesim
