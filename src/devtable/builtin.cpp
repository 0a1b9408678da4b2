/*
 * Makes the table JSON linked into the program available and parses it once into a static Table.
 */
#include "devtable/builtin.h"

#include <cstddef>

#include "devtable/parse.h"

namespace devtable {

// Generated at build time from data/devices_table.json.
namespace embedded {
extern const unsigned char kDevicesTableJson[];
extern const std::size_t kDevicesTableJsonSize;
}  // namespace embedded

std::string_view BuiltinJson() {
  return {reinterpret_cast<const char*>(embedded::kDevicesTableJson),
          embedded::kDevicesTableJsonSize};
}

const Table& Builtin() {
  // The function-local static is initialised once, even with concurrent callers. A parse error
  // yields an empty Table.
  static const Table kTable = Parse(BuiltinJson()).ValueOrBecauseErrorIsIgnored(Table{});
  return kTable;
}

}  // namespace devtable
