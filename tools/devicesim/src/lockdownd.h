// The phone's lockdownd on port 62078: one conversation per connection,
// framed property-list requests and replies, switching to TLS when a session
// starts and back to plain text when it stops. Faults of the phone's profile
// (delays, hangs, wrong or cut-off replies, unplugging) apply here.
#pragma once

#include <functional>

#include "base/stream.h"
#include "device_state.h"

namespace devicesim {

inline constexpr uint16_t kLockdownPort = 62078;

// What a lockdownd conversation may ask of the simulated usbmuxd around it.
struct DaemonHooks {
  std::function<void(DeviceState&)> unplug;  // detach the phone
  std::function<void()> stop;                // stop the whole daemon
  std::function<bool(DeviceState&)> hold;    // wait at the gate; false when unplugged meanwhile
};

// Runs until the host closes the connection, the phone is unplugged or a
// fault ends the conversation.
void RunLockdownd(DeviceState& device, base::Stream& stream, const DaemonHooks& hooks);

}  // namespace devicesim
