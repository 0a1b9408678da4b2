// The table built into the program.
#pragma once

#include <string_view>

#include "devtable/table.h"

namespace devtable {

// The JSON of the built-in table, in the table-file format.
std::string_view BuiltinJson();

// The built-in table, parsed from BuiltinJson() on first use. Its data is
// checked by the tests; should it ever fail to parse, this is an empty table.
const Table& Builtin();

}  // namespace devtable
