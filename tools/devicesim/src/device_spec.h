// What the simulated usbmuxd and lockdownd need from a profile, read and
// checked once when the phone is attached.
#pragma once

#include <map>
#include <string>

#include "base/result.h"
#include "crypto.h"
#include "plistx/value.h"

namespace devicesim {

// How the phone answers Pair requests.
enum class PairingState {
  kTrusted,  // the user taps "Trust" at once
  kPending,  // "PairingDialogResponsePending" while the dialog is up
  kLocked,   // "PasswordProtected": the phone must be unlocked first
  kDenied,   // "UserDeniedPairing"
};

struct DeviceSpec {
  std::string udid;
  std::string connectionType;  // "USB" or "Network"
  std::string wifiAddress;
  PairingState pairing = PairingState::kTrusted;
  int pairingTimes = 0;        // Pair requests answered per `pairing` before accepting; 0 = all
  bool alreadyPaired = false;  // attach with a pair record in usbmuxd that the phone trusts
  plistx::Data escrowBag;      // empty: a random one is made per phone
  PublicKeyForm keyForm = PublicKeyForm::kPkcs1;
  std::map<std::string, bool> services;  // name -> EnableServiceSSL
  bool escrowLocked = false;             // StartService wants the escrow bag
};

// Errors name the profile entry that is missing or malformed.
base::Result<DeviceSpec> ReadDeviceSpec(const plistx::Dictionary& profile);

}  // namespace devicesim
