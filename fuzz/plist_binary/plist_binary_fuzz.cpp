// Feeds arbitrary bytes to the binary property-list reader. Whatever it
// accepts must re-encode, and the re-encoded list must decode to a value
// that encodes to the very same bytes.
#include <cstdio>
#include <cstdlib>

#include "plistx/binary_reader.h"
#include "plistx/codec.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = plistx::DecodeBinary({data, size});
  if (!value.ok()) return 0;
  auto encoded = plistx::EncodeBinary(*value);
  check(encoded.ok(), "a decoded value does not encode");
  // The writer shares only strings, so a list that shared containers grows
  // when written out; reading it back may then meet the expansion limit.
  auto again = plistx::DecodeBinary(*encoded);
  if (!again.ok()) {
    check(again.error().Text().find("expands") != std::string::npos, "an encoded list does not decode");
    return 0;
  }
  check(plistx::EncodeBinary(*again).value() == *encoded, "binary round trip changed the list");
  // The XML writer must cope with anything the binary reader yields.
  base::IgnoreErrorBecause(plistx::EncodeXML(*value), "only a crash would be a fault here");
  return 0;
}
