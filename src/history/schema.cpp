#include "history/schema.h"

#include <string>
#include <vector>

namespace history {

const base::Error ErrStoreNewer = base::Error::Sentinel("the history was written by a newer version of Tarnwick");

namespace {

// One step of the schema. Statements write "{id}" for the inspections' own
// key column and "{bytes}" for a byte column: the only types whose names
// differ between the engines.
struct Migration {
  int64_t version;
  std::vector<std::string_view> statements;
};

// Times are nanoseconds since 1970-01-01 UTC; a status is inspect::Status
// as a number (0 unknown, 1 pass, 2 info, 3 warn, 4 fail). "device" is
// DeviceIdentity; inspection_keys holds SearchKeys.
const std::vector<Migration> kMigrations = {
    {1,
     {R"(CREATE TABLE inspections (
           id {id},
           time_ns BIGINT NOT NULL,
           station TEXT NOT NULL,
           program_version TEXT NOT NULL,
           device TEXT NOT NULL,
           udid TEXT NOT NULL,
           ecid TEXT NOT NULL,
           serial TEXT NOT NULL,
           imei TEXT NOT NULL,
           imei2 TEXT NOT NULL,
           product_type TEXT NOT NULL,
           ios_version TEXT NOT NULL,
           ios_build TEXT NOT NULL,
           device_name TEXT NOT NULL,
           verdict TEXT NOT NULL,
           pass_count INTEGER NOT NULL,
           info_count INTEGER NOT NULL,
           warn_count INTEGER NOT NULL,
           fail_count INTEGER NOT NULL,
           unknown_count INTEGER NOT NULL,
           battery_health DOUBLE PRECISION,
           battery_cycles BIGINT,
           battery_serial TEXT NOT NULL))",
      "CREATE INDEX inspections_by_device ON inspections (device, time_ns, id)",
      R"(CREATE TABLE inspection_keys (
           key TEXT NOT NULL,
           inspection_id BIGINT NOT NULL REFERENCES inspections (id),
           PRIMARY KEY (key, inspection_id)))",
      R"(CREATE TABLE checks (
           inspection_id BIGINT NOT NULL REFERENCES inspections (id),
           position INTEGER NOT NULL,
           category TEXT NOT NULL,
           title TEXT NOT NULL,
           status INTEGER NOT NULL,
           value TEXT NOT NULL,
           PRIMARY KEY (inspection_id, position)))",
      R"(CREATE TABLE parts (
           inspection_id BIGINT NOT NULL REFERENCES inspections (id),
           part TEXT NOT NULL,
           serial TEXT NOT NULL,
           PRIMARY KEY (inspection_id, part)))",
      // Apart from the inspections, so that listing them never reads
      // through the captures' pages.
      R"(CREATE TABLE captures (
           inspection_id BIGINT PRIMARY KEY REFERENCES inspections (id),
           size BIGINT NOT NULL,
           zlib {bytes} NOT NULL))"}},
};

std::string inDialect(std::string_view statement, Dialect dialect) {
  const bool sqlite = dialect == Dialect::SQLite;
  std::string out(statement);
  auto replace = [&out](std::string_view token, std::string_view with) {
    for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + with.size())) {
      out.replace(at, token.size(), with);
    }
  };
  replace("{id}", sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
  replace("{bytes}", sqlite ? "BLOB" : "BYTEA");
  return out;
}

base::Result<int64_t> readVersion(Database& db) {
  TRY(db.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
  std::vector<Row> rows = TRY(db.Run("SELECT version FROM schema_version"));
  if (!rows.empty()) return IntAt(rows.front(), 0);
  TRY(db.Run("INSERT INTO schema_version (version) VALUES (0)"));
  return 0;
}

base::Status migrateLocked(Database& db) {
  const int64_t version = TRY(readVersion(db));
  if (version > kSchemaVersion) {
    return base::Error::WithCauses(ErrStoreNewer.Text() + " (schema " + std::to_string(version) + ")",
                                   {ErrStoreNewer});
  }
  if (version == kSchemaVersion) return base::Ok();
  for (const Migration& migration : kMigrations) {
    if (migration.version <= version) continue;
    for (std::string_view statement : migration.statements) TRY(db.Run(inDialect(statement, db.Dialect())));
  }
  const Value latest = kSchemaVersion;
  TRY(db.Run("UPDATE schema_version SET version = $1", std::span(&latest, 1)));
  return base::Ok();
}

}  // namespace

base::Status Migrate(Database& db) {
  TRY(db.BeginSchemaChange());
  if (auto migrated = migrateLocked(db); !migrated.ok()) {
    db.Rollback();
    return migrated.error();
  }
  return db.Commit();
}

}  // namespace history
