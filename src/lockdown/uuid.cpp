/*
 * Makes a random version-4 UUID as uppercase hex with dashes; it fails with OpenSSL's reason when
 * the random generator fails.
 */
#include <openssl/rand.h>

#include <cstdio>

#include "lockdown/ossl.h"
#include "lockdown/pair_certs.h"

namespace lockdown {

base::Result<std::string> newUUID() {
  uint8_t b[16];
  if (RAND_bytes(b, sizeof b) != 1) return ossl::LastError("host identifier");
  b[6] = (b[6] & 0x0F) | 0x40;  // version 4: random
  b[8] = (b[8] & 0x3F) | 0x80;  // the RFC 4122 variant
  // 32 hex digits and 4 dashes fill 36 characters; the 37th holds snprintf's terminator.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return std::string(text);
}

}  // namespace lockdown
