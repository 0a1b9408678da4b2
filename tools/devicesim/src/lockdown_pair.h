// The phone's side of pairing: it checks the host's Pair request (shape and
// certificates), asks its user (the profile's pairing state stands in for
// the dialog), and on success trusts the host and hands out its escrow bag.
#pragma once

#include <string>

#include "device_state.h"

namespace devicesim {

struct PairAnswer {
  std::string error;      // lockdown error code; empty on success
  plistx::Data escrowBag;  // on success
};

PairAnswer HandlePair(DeviceState& device, const plistx::Dictionary& request);

// Forgets the host of an Unpair request. False when the phone did not know it.
bool HandleUnpair(DeviceState& device, const plistx::Dictionary& request);

}  // namespace devicesim
