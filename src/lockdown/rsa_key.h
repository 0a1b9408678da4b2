// The device's RSA public key as lockdownd hands it over, and the subject
// key identifier the pairing certificates carry.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"
#include "lockdown/ossl.h"

namespace lockdown {

// Parses DER bytes as, in this order: a PKCS #1 RSA public key; any
// sequence starting with two integers (modulus, then an exponent taken from
// its lowest 64 bits with its sign); a SubjectPublicKeyInfo. Fails with
// "parse DevicePublicKey: <cause>" or "DevicePublicKey is not RSA".
base::Result<ossl::Pkey> parseRSAPublicKey(std::span<const uint8_t> der);

// Returns the SHA-1 of the key's PKCS #1 DER encoding (20 bytes).
std::array<uint8_t, 20> ski(EVP_PKEY* key);

}  // namespace lockdown
