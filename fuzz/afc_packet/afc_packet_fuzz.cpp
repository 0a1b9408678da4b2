// Plays arbitrary bytes as a device's AFC answers to a listing, a stat and
// a file read, and checks what the client promises about broken state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../input_stream.h"
#include "services/afc.h"

namespace {

using fuzzing::InputStream;

void check(bool condition) {
  if (!condition) std::abort();
}

// A request on a broken client fails with ErrServiceBroken; a single
// request that fails with a device status leaves the client as it was.
template <typename T>
void checkOutcome(const services::AFC& afc, bool wasBroken, const base::Result<T>& result, bool singleRequest) {
  if (wasBroken) check(!result.ok() && base::Is(result.error(), services::ErrServiceBroken));
  if (singleRequest && !result.ok() && base::As<services::AFCError>(result.error()) != nullptr) {
    check(afc.Broken() == wasBroken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  services::AFC afc(std::make_unique<InputStream>(data, size));

  bool wasBroken = afc.Broken();
  auto names = afc.ReadDir("/");
  checkOutcome(afc, wasBroken, names, true);
  if (names.ok()) {
    for (const std::string& name : *names) check(!name.empty() && name != "." && name != "..");
  }

  wasBroken = afc.Broken();
  auto info = afc.Stat("/a");
  checkOutcome(afc, wasBroken, info, true);

  wasBroken = afc.Broken();
  std::vector<uint8_t> partial;
  auto bytes = afc.ReadFile("/a", 4 * 1024 * 1024, &partial);
  checkOutcome(afc, wasBroken, bytes, false);
  if (bytes.ok()) check(bytes->size() <= size);
  check(partial.size() <= size);
  return 0;
}
