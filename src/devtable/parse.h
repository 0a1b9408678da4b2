// Reading a device-table file.
#pragma once

#include <string_view>

#include "base/result.h"
#include "devtable/table.h"

namespace devtable {

// Builds a table from the JSON of a table file. Member names match without
// regard to letter case and unknown members are ignored; a value of another
// kind than the format gives (a number where a string belongs, say) fails
// the whole file. Fails with "devtable: no devices in the table" when the
// file has neither colours nor models.
base::Result<Table> Parse(std::string_view bytes);

}  // namespace devtable
