// The certificates and keys a pairing gives the device and keeps in the
// pair record: a root authority of this host, the host's certificate and a
// certificate for the device's own key, both issued by the root.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "plistx/value.h"

namespace lockdown {

// Five PEM byte strings. rootKey and hostKey are secrets: they go into the
// pair record and nowhere else.
struct pairCerts {
  plistx::Data root;
  plistx::Data rootKey;
  plistx::Data host;
  plistx::Data hostKey;
  plistx::Data device;
};

// Makes new root and host keys (RSA, 2048 bits) and the three certificates
// for the device key in devicePublicKeyPEM. Fails with "DevicePublicKey is
// not PEM", the parseRSAPublicKey errors, or "root cert: <cause>",
// "host cert: <cause>", "device cert: <cause>".
base::Result<pairCerts> makePairCerts(std::span<const uint8_t> devicePublicKeyPEM);

// Returns a new host identifier: a random version-4 UUID in upper case.
// Fails only when the system's random source does.
base::Result<std::string> newUUID();

}  // namespace lockdown
