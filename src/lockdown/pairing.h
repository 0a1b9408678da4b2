// What a pairing attempt made, kept by the caller from one attempt to the
// next: while the user decides on the device, every retry must offer the
// same host identity.
#pragma once

#include <optional>
#include <string>

#include "lockdown/pair_certs.h"
#include "plistx/value.h"

namespace lockdown {

class Pairing {
 public:
  // True while no attempt has made any material.
  bool Empty() const { return !m_certs.has_value(); }

 private:
  friend class Client;

  plistx::Data m_devicePub;  // the device key (PEM) the material was made for
  std::string m_buid;
  std::string m_hostID;
  std::optional<pairCerts> m_certs;
};

}  // namespace lockdown
