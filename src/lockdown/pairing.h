// What a pairing attempt made, kept by the caller from one attempt to the
// next: while the user decides on the device, every retry must offer the
// same host identity and device certificate.
#pragma once

#include <optional>
#include <string>

#include "lockdown/host_identity.h"
#include "plistx/value.h"

namespace lockdown {

class Pairing {
 public:
  // A pairing that makes a host identity of its own at its first attempt.
  Pairing() = default;
  // A pairing that offers identity, the host's kept one.
  explicit Pairing(HostIdentity identity) : m_identity(std::move(identity)) {}

  // True while no attempt has made any material.
  bool Empty() const { return !m_deviceCert.has_value(); }
  // True when it has an identity, given or made.
  bool HasIdentity() const { return m_identity.has_value(); }

 private:
  friend class Client;

  std::optional<HostIdentity> m_identity;
  plistx::Data m_devicePub;  // the device key (PEM) the certificate was made for
  std::string m_buid;
  std::optional<plistx::Data> m_deviceCert;
};

}  // namespace lockdown
