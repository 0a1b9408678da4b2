/*
 * Probes a service by starting it through lockdown and dialling it once, telling a refusal apart
 * from every other failure.
 */
#include "services/service_available.h"

namespace services {

base::Result<bool> ServiceAvailable(lockdown::Client& client, const std::string& name) {
  auto started = client.StartService(name);
  if (!started.ok()) {
    if (base::Is(started.error(), lockdown::ErrServiceNotAllowed)) return false;
    return started.error();
  }
  auto stream = client.DialService(started->Name, started->Port, started->TLS);
  if (stream.ok()) (*stream)->Close();
  return true;
}

}  // namespace services
