// Looking for a table file on disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "devtable/table.h"

namespace devtable {

// Where a table file may lie, in the order they are tried: the file named by
// TARNWICK_DEVICES_TABLE (when set and not empty), the 3uTools download
// cache in the home folder (when HOME is known), and
// "devices_table/devices_table.txt" under the working directory.
std::vector<std::string> Paths();

struct Found {
  std::optional<Table> table;        // none when no file was found or it failed
  std::string path;                  // the file that was read (empty when none)
  std::optional<base::Error> error;  // why that file gave no table
};

// The first file of Paths() that exists, parsed. A missing file is skipped;
// the first one that exists ends the search, whether it reads and parses or
// not. No file at all gives no table, an empty path and no error.
Found Find();
Found Find(const std::vector<std::string>& paths);

}  // namespace devtable
