// The record usbmuxd gives for an attached phone, in ListDevices and in
// "Attached" events.
#pragma once

#include "device_state.h"

namespace devicesim {

// {DeviceID, MessageType: "Attached", Properties: {...}}. Properties follow
// the connection: USB speed, location and product ID for a cable; service
// name, interface and address for a phone reached over the network. The
// profile's "Connection" dictionary adds to or replaces them.
plistx::Dictionary DeviceRecord(const DeviceState& device);

}  // namespace devicesim
