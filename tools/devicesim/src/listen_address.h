// Where the simulated usbmuxd listens: "unix:PATH" or "tcp:127.0.0.1:PORT"
// (port 0 picks a free one). Only a Unix socket or the loopback address is
// accepted, so the simulator is never reachable from another machine.
#pragma once

#include <memory>
#include <string>

#include "base/listener.h"
#include "base/result.h"

namespace devicesim {

// Opens the listener the address names. Errors: "listen address %q: …".
base::Result<std::unique_ptr<base::Listener>> ListenOn(const std::string& address);

}  // namespace devicesim
