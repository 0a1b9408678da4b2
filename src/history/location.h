// Where the history is kept: a SQLite file on this computer (the default)
// or a PostgreSQL server named by a connection URL. The program promises
// that nothing is uploaded, so a front end with a server configured says
// where inspections go, in the words of Location::Text().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace history {

enum class LocationKind { File, Server };

struct Location {
  LocationKind Kind = LocationKind::File;
  std::string Path;      // File: the database file
  std::string Host;      // Server: host name, address or socket folder; empty for libpq's default
  std::string Port;      // Server: empty for the default
  std::string Database;  // Server: empty for libpq's default (the user's name)

  // Where inspections go, without any credentials: the file's path, or
  // "postgresql://host:port/database" ("postgresql:///database?host=/dir"
  // for a socket folder).
  std::string Text() const;
};

// True for a PostgreSQL connection URL: "postgresql://…" or "postgres://…".
bool IsServerURL(std::string_view location);

// The default store file: $XDG_DATA_HOME/tarnwick/history.sqlite, or
// ~/.local/share/tarnwick/history.sqlite when XDG_DATA_HOME is unset or
// not an absolute path. Fails when there is no home folder either.
base::Result<std::string> DefaultFilePath();

// The server and database a connection URL names, read without
// connecting. Fails when the URL cannot be read; the error text never
// holds a password.
base::Result<Location> ServerLocation(std::string_view url);

// The secrets a connection URL carries: the password of its user part and
// the values of its password and sslpassword parameters, each as written
// and percent-decoded. Texts that may echo the URL go through Redact.
std::vector<std::string> SecretsOf(std::string_view url);

// text with every occurrence of each non-empty secret replaced by "***".
std::string Redact(std::string text, const std::vector<std::string>& secrets);

}  // namespace history
