/*
 * Decides whether a syscfg value is text. Trailing zero padding is dropped, so "AB\0\0" gives
 * "AB", while "A\0B" holds a control byte and gives nothing.
 */
#include "syscfg/syscfg.h"

namespace syscfg {

std::optional<std::string> Text(std::span<const uint8_t> value) {
  size_t end = value.size();
  while (end > 0 && value[end - 1] == 0) --end;
  if (end == 0) return std::nullopt;
  for (size_t i = 0; i < end; ++i) {
    if (value[i] < 32 || value[i] > 126) return std::nullopt;
  }
  return std::string(value.begin(), value.begin() + end);
}

}  // namespace syscfg
