// The seam between the simulated lockdownd and the simulated on-device
// services. lockdownd starts a service by name: it opens a port, accepts the
// client's connection through the simulated usbmuxd, wraps it in TLS when the
// service's EnableServiceSSL is set, and hands the stream to the handler,
// which runs the service's conversation until the client goes away.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/stream.h"
#include "plistx/value.h"

namespace devicesim {

class DeviceState;  // one simulated phone: its profile and its run-time state

// Faults a profile or a test asks for, read by every part of the simulator.
struct Faults {
  int delayMillis = 0;            // added before every reply
  int afcBytesPerSecond = 0;      // AFC bandwidth cap; 0 = unlimited
  std::string hangOn;             // request type never answered ("GetValue", "Browse", …)
  std::string wrongReplyOn;       // request type answered with another request's reply
  std::string closeMidFrameOn;    // request type whose reply is cut off in the middle
  int refuseConnects = 0;         // usbmuxd Connect answers code 3 this many times
  int lockdownConnections = 0;    // at most this many lockdown connections at once (more answer 3); 0 = any
  std::map<std::string, int> refuseServiceConnects;  // per service name: refusals on its port
  std::map<std::string, int> refuseServiceCode;      // per service name: the refusals' code (default 3)
  // How often hangOn, wrongReplyOn and closeMidFrameOn fire; 0 = on every
  // matching request.
  int hangTimes = 0;
  int wrongReplyTimes = 0;
  int closeMidFrameTimes = 0;
  std::string holdOn;        // request that waits, before it is answered, until the simulator's gate opens
  std::string detachOn;      // request after which the device is unplugged (before it is answered)
  std::string stopDaemonOn;  // request after which the whole simulated usbmuxd stops
  bool moverFails = false;   // the crash-report mover hangs up without its "ping"
};

// Everything a service handler may read: the device's profile (a property
// list dictionary, see profiles/README.md) and its faults.
struct ServiceContext {
  const plistx::Dictionary& profile;
  const Faults& faults;
  // Mutable per-device state shared between services (for example the crash
  // reports that the mover has "moved"), guarded by the mutex.
  std::mutex& stateMutex;
  plistx::Dictionary& runtime;
};

using ServiceHandler = std::function<void(base::Stream& stream, ServiceContext& context)>;

// Adds every built-in service (diagnostics relay, AFC crash-report copy,
// crash-report mover, installation proxy, profile service …) to registry,
// keyed by service name. lockdownd answers "InvalidService" for names that
// the device's profile does not list.
void RegisterBuiltinServices(std::map<std::string, ServiceHandler>& registry);

}  // namespace devicesim
