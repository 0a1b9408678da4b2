// The history on a PostgreSQL server that several desks share, reached
// through libpq with a connection URL.
#pragma once

#include <memory>
#include <string_view>

#include "base/result.h"
#include "history/database.h"

namespace history {

// How long a connection attempt may take unless the URL says otherwise
// (connect_timeout): a store that cannot be reached must not hold up the
// report for long.
inline constexpr std::string_view kConnectTimeoutSeconds = "10";

// Connects to the server and database that url names ("postgresql://…" or
// "postgres://…"). Fails when the URL cannot be read or the server cannot
// be reached or refuses; no error text holds the URL's password.
base::Result<std::unique_ptr<Database>> OpenPostgreSQL(std::string_view url);

}  // namespace history
