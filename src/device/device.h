// The two device operations the front ends use: open a lockdown session on
// a device with its stored pair record, and pair a device that does not
// trust this computer yet.
#pragma once

#include <memory>

#include "base/result.h"
#include "lockdown/client.h"
#include "lockdown/pairing.h"
#include "usbmux/usbmux.h"

namespace device {

// "the device does not trust this computer": pair first.
extern const base::Error ErrNotTrusted;

// Returns a lockdown client with a session started on dev. ErrNotTrusted
// when usbmuxd holds no pair record for it or the device rejects the
// stored one; "start session: <cause>" for other session failures; the
// usbmuxd and connection errors as they are.
base::Result<std::unique_ptr<lockdown::Client>> Open(const usbmux::Device& dev);

// Asks dev to trust this computer with the identity kept in pairing (this
// computer's own, ThisHostIdentity, when pairing has none yet), and saves
// the record with usbmuxd. Returns lockdown::ErrPairingPending or
// ErrDeviceLocked while the user has yet to answer on the device,
// ErrUserDenied when they refused, or another error.
base::Status Pair(const usbmux::Device& dev, lockdown::Pairing& pairing);

}  // namespace device
