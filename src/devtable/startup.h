// Choosing the device table when the program starts.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "devtable/table.h"

namespace devtable {

// Looks for a table file (Find); when the file found cannot be read or
// parsed, calls report with its path and the error. The file's table when
// there is one, the built-in table otherwise, becomes the current table,
// which is returned.
const Table* LoadAtStartup(
    const std::function<void(const std::string& path, const base::Error&)>& report);

}  // namespace devtable
