// The store's tables, and bringing a database up to the schema this
// program writes. The version is kept in the database (schema_version);
// each migration runs once, in one transaction with the version change.
#pragma once

#include "base/result.h"
#include "history/database.h"

namespace history {

// The schema version this program writes and reads.
inline constexpr int64_t kSchemaVersion = 1;

// The database was written by a newer Tarnwick whose schema this one does
// not know; it is left as it is.
extern const base::Error ErrStoreNewer;

// Creates the tables, or applies the migrations the database has not had,
// in one transaction that excludes every other process doing the same: of
// two processes opening a new store at once, one creates it and the other
// then finds it made. Fails with ErrStoreNewer when the database's version
// is above kSchemaVersion.
base::Status Migrate(Database& db);

}  // namespace history
