// The host's side of every pairing: a root authority of this computer, the
// host's key and certificate issued by it, and the host identifier. One
// identity serves every device this computer pairs with; each device gets
// only a certificate for its own key, issued by the same root. Making the
// two 2048-bit keys is the slow part of pairing, so it is done once.
#pragma once

#include <ctime>
#include <span>
#include <string>

#include "base/result.h"
#include "plistx/value.h"

namespace lockdown {

struct HostIdentity {
  std::string HostID;  // random version-4 UUID, upper case
  plistx::Data RootCertificate;
  plistx::Data RootPrivateKey;  // secret: goes into pair records and the identity file only
  plistx::Data HostCertificate;
  plistx::Data HostPrivateKey;  // secret: goes into pair records and the identity file only

  bool operator==(const HostIdentity&) const = default;
};

// An identity whose certificates end sooner than this is made anew: the
// certificates of the devices it pairs with end when the root's does.
inline constexpr time_t kIdentityRenewBefore = 365 * 24 * 3600;

// Makes new root and host keys (RSA, 2048 bits), their certificates (valid
// from an hour ago for ten calendar years) and a host identifier. Fails
// with "root cert: <cause>", "host cert: <cause>" or OpenSSL's reasons.
base::Result<HostIdentity> MakeHostIdentity();

// Checks that an identity read back from storage is whole and usable at
// now: the keys and certificates parse, each certificate holds its key, the
// root issued both, the host identifier has the UUID form, and both
// certificates are valid now and for kIdentityRenewBefore more. The error
// says which part failed, never what it holds.
base::Status CheckHostIdentity(const HostIdentity& identity, time_t now);

// Returns the certificate (PEM) of the device key in devicePublicKeyPEM,
// issued by the identity's root with the root's validity. Fails with
// "DevicePublicKey is not PEM", the parseRSAPublicKey errors, or
// "device cert: <cause>".
base::Result<plistx::Data> makeDeviceCertificate(const HostIdentity& identity,
                                                 std::span<const uint8_t> devicePublicKeyPEM);

}  // namespace lockdown
