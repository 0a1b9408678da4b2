// Feeds arbitrary bytes to the syscfg parser and the text reader of every
// value it returns. The values kept never add up to more than the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "syscfg/syscfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto entries = syscfg::Parse(std::span<const uint8_t>(data, size));
  if (!entries.ok()) return 0;
  size_t kept = 0;
  for (const auto& [tag, value] : *entries) {
    kept += value.size();
    if (tag.size() != 4 || kept > size) std::abort();
    auto text = syscfg::Text(value);
    if (text && text->size() > value.size()) std::abort();
  }
  return 0;
}
