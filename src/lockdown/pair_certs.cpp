/*
 * Builds a whole pair set: the device key is parsed first, so bad input fails before the slow key
 * generation, then a new identity issues the device certificate.
 */
#include "lockdown/pair_certs.h"

namespace lockdown {

base::Result<pairCerts> makePairCerts(std::span<const uint8_t> devicePublicKeyPEM) {
  const ossl::Pkey deviceKey = TRY(readDevicePublicKey(devicePublicKeyPEM));
  const HostIdentity identity = TRY(MakeHostIdentity());
  pairCerts certs;
  certs.device = TRY(makeDeviceCertificate(identity, deviceKey));
  certs.root = identity.RootCertificate;
  certs.rootKey = identity.RootPrivateKey;
  certs.host = identity.HostCertificate;
  certs.hostKey = identity.HostPrivateKey;
  return certs;
}

}  // namespace lockdown
