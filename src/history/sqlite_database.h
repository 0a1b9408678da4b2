// The history in a SQLite file on this computer. WAL mode lets readers go
// on while one process writes, and a busy time-out makes a second process
// that records at the same moment wait its turn instead of failing.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "history/database.h"

namespace history {

// How long a writer waits for another process's transaction to end.
inline constexpr int kBusyTimeoutMillis = 10'000;

// Opens the SQLite file at path, creating it (0600) and any missing
// folders (0700) when they do not exist: inspections name devices and
// their owners. Fails with SQLite's or the file system's reason.
base::Result<std::unique_ptr<Database>> OpenSQLite(const std::string& path);

}  // namespace history
