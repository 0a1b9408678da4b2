// Feeds arbitrary bytes to the battery-value scan and checks it against the
// plain pattern run over the whole text: both must find the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/analytics_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const services::BatteryValues fast = services::ParseAnalyticsBattery(bytes);
  if (fast != services::parseAnalyticsBatteryPlain(bytes)) std::abort();
  for (const auto& [name, value] : fast) {
    if (name.empty() || name.size() > size) std::abort();
  }
  return 0;
}
