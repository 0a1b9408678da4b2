#include "service_connection.h"

#include "tls_stream.h"

namespace devicesim {

namespace {
constexpr auto kHandshakeTimeout = std::chrono::seconds(15);
}  // namespace

void RunService(DeviceState& device, base::Stream& stream, const ServicePort& port,
                const std::map<std::string, ServiceHandler>& registry) {
  base::Stream* serviceStream = &stream;
  std::unique_ptr<TlsStream> tls;
  if (port.ssl) {
    auto identity = device.IdentityFor(port.hostID);
    if (!identity) return;
    auto accepted =
        TlsStream::Accept(stream, identity->deviceCert.get(), device.Key(), identity->root.get(), kHandshakeTimeout);
    if (!accepted.ok()) return;
    tls = std::move(*accepted);
    serviceStream = tls.get();
  }
  auto handler = registry.find(port.service);
  // A service without a handler accepts the connection and ends it, which is
  // all that a probe for its presence sees.
  if (handler == registry.end()) return;
  // The handler sees the faults as they were when the host connected.
  const Faults faults = device.CurrentFaults();
  ServiceContext context{device.ProfileDict(), faults, device.ServiceMutex(), device.Runtime()};
  handler->second(*serviceStream, context);
}

}  // namespace devicesim
