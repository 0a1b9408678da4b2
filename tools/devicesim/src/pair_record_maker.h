// Makes a complete host pair record for a simulated phone, the way a host
// that paired with it earlier would have stored it in usbmuxd: a fresh root
// and host key, and certificates for the root, the host and the phone's key.
// The simulator uses it for phones that are already paired when they are
// attached; tests use it to play a host without pairing first.
#pragma once

#include <string>

#include <openssl/evp.h>

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

// A pair record dictionary with HostID, SystemBUID, HostCertificate,
// HostPrivateKey, DeviceCertificate, RootCertificate, RootPrivateKey,
// EscrowBag and WiFiMACAddress.
base::Result<plistx::Dictionary> MakePairRecord(EVP_PKEY* devicePublicKey, const std::string& systemBUID,
                                                const plistx::Data& escrowBag, const std::string& wifiAddress);

// A random version-4 UUID in upper-case hexadecimal, 8-4-4-4-12.
std::string NewUUID();

}  // namespace devicesim
