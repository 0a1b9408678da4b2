// Device-table files come from disk and may be anything: parsing must never
// crash, and a table that parses must answer every lookup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devtable/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::Result<devtable::Table> table =
      devtable::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!table.ok()) return 0;
  for (const auto& [type, colors] : table->colors) {
    for (const devtable::Color& color : colors) {
      (void)table->BackColor(type, color.back, "zh-Hans");
      (void)table->FrontColor(type, color.front, "en");
    }
  }
  for (const auto& [prefix, maker] : table->batteries) (void)table->BatteryMaker(prefix, "de");
  for (const auto& [type, model] : table->models) (void)table->ModelOf(type).Chip.In("zh");
  return 0;
}
