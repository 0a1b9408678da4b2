#include "history/sqlite_database.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace history {
namespace {

// Makes every missing folder of path's parent, each 0700: inspections name
// devices and their owners.
base::Status makeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return base::Error("make folder " + folder + ": " + std::strerror(errno));
    }
  }
  return base::Ok();
}

// A prepared statement, and for each of its parameters in SQLite's order
// the $n it names (0-based index into the bound values).
struct Prepared {
  sqlite3_stmt* statement = nullptr;
  std::vector<size_t> valueOf;
};

class SQLiteDatabase final : public Database {
 public:
  SQLiteDatabase(sqlite3* db, std::string path) : m_db(db) {
    m_where.Kind = LocationKind::File;
    m_where.Path = std::move(path);
  }
  ~SQLiteDatabase() override {
    for (auto& [sql, prepared] : m_statements) sqlite3_finalize(prepared.statement);
    sqlite3_close(m_db);
  }

  base::Result<std::vector<Row>> Run(std::string_view sql, std::span<const Value> params) override {
    Prepared& prepared = *TRY(prepare(sql));
    sqlite3_stmt* statement = prepared.statement;
    if (auto bound = bind(prepared, params); !bound.ok()) {
      sqlite3_clear_bindings(statement);
      return bound.error();
    }
    std::vector<Row> rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(readRow(statement));
    // Reset at once: a statement left open would keep its read snapshot.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (step != SQLITE_DONE) return failure();
    return rows;
  }

  // IMMEDIATE takes the write lock at the start, so two writers queue
  // behind the busy time-out; a deferred transaction that upgrades later
  // could fail at once with SQLITE_BUSY.
  base::Status BeginWrite() override { return exec("BEGIN IMMEDIATE"); }
  base::Status BeginSchemaChange() override { return exec("BEGIN IMMEDIATE"); }
  base::Status Commit() override { return exec("COMMIT"); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(m_db)) base::IgnoreErrorBecause(exec("ROLLBACK"), "nothing more to undo");
  }

  history::Dialect Dialect() const override { return Dialect::SQLite; }
  const Location& Where() const override { return m_where; }

  base::Status exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
    return base::Ok();
  }

  // Runs sql, trying again while another connection holds the lock it
  // needs, for as long as the busy time-out. SQLite skips the busy handler
  // where waiting could deadlock: two connections that both read the file
  // and then want to write it, as every process does when it first turns a
  // new file to WAL. One of them gets "database is locked" at once; after a
  // short pause the other has finished and the file is in WAL already.
  base::Status execWaitingOutLocks(const char* sql) {
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMillis);
    for (;;) {
      const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
      if (result == SQLITE_OK) return base::Ok();
      if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUpAt) return failure();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  base::Error failure() const { return base::Error(sqlite3_errmsg(m_db)); }

  base::Result<Prepared*> prepare(std::string_view sql) {
    auto found = m_statements.find(std::string(sql));
    if (found != m_statements.end()) return &found->second;
    Prepared prepared;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared.statement, &tail) != SQLITE_OK) {
      return failure();
    }
    if (auto named = nameParameters(prepared); !named.ok()) {
      sqlite3_finalize(prepared.statement);
      return named.error();
    }
    return &m_statements.emplace(std::string(sql), prepared).first->second;
  }

  // SQLite numbers parameters in the order they first appear; "$2" before
  // "$1" would swap them, so each is looked up by its name.
  static base::Status nameParameters(Prepared& prepared) {
    const int count = sqlite3_bind_parameter_count(prepared.statement);
    for (int i = 1; i <= count; ++i) {
      const char* name = sqlite3_bind_parameter_name(prepared.statement, i);
      size_t number = 0;
      const char* end = name == nullptr ? nullptr : name + std::strlen(name);
      if (name == nullptr || name[0] != '$' || std::from_chars(name + 1, end, number).ptr != end || number == 0) {
        return base::Error("statement parameters must be $1, $2, …");
      }
      prepared.valueOf.push_back(number - 1);
    }
    return base::Ok();
  }

  base::Status bind(const Prepared& prepared, std::span<const Value> params) {
    for (size_t i = 0; i < prepared.valueOf.size(); ++i) {
      if (prepared.valueOf[i] >= params.size()) return base::Error("statement wants more parameters than given");
      if (bindOne(prepared.statement, static_cast<int>(i + 1), params[prepared.valueOf[i]]) != SQLITE_OK) {
        return failure();
      }
    }
    return base::Ok();
  }

  // SQLITE_STATIC: the values outlive the statement's step.
  static int bindOne(sqlite3_stmt* statement, int at, const Value& value) {
    if (const auto* n = std::get_if<int64_t>(&value)) return sqlite3_bind_int64(statement, at, *n);
    if (const auto* r = std::get_if<double>(&value)) return sqlite3_bind_double(statement, at, *r);
    if (const auto* s = std::get_if<std::string>(&value)) {
      return sqlite3_bind_text64(statement, at, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    if (const auto* b = std::get_if<Blob>(&value)) {
      // A null pointer would bind NULL, not empty bytes.
      if (b->Bytes.empty()) return sqlite3_bind_zeroblob(statement, at, 0);
      return sqlite3_bind_blob64(statement, at, b->Bytes.data(), b->Bytes.size(), SQLITE_STATIC);
    }
    return sqlite3_bind_null(statement, at);
  }

  static Row readRow(sqlite3_stmt* statement) {
    Row row;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c))); break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, c)); break;
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c))));
          break;
        }
        case SQLITE_BLOB: {
          const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, c));
          row.emplace_back(Blob{std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, c))});
          break;
        }
        default: row.emplace_back(std::monostate{});
      }
    }
    return row;
  }

  sqlite3* m_db;
  Location m_where;
  std::unordered_map<std::string, Prepared> m_statements;
};

// Creates the file for the owner alone when it is new; SQLite gives its
// journal files the same permissions.
base::Status createPrivately(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return base::Error("open " + path + ": " + std::strerror(errno));
  ::close(fd);
  return base::Ok();
}

}  // namespace

base::Result<std::unique_ptr<Database>> OpenSQLite(const std::string& path) {
  TRY(makeParentFolders(path));
  TRY(createPrivately(path));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    base::Error err(db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return err;
  }
  auto database = std::make_unique<SQLiteDatabase>(db, path);
  sqlite3_busy_timeout(db, kBusyTimeoutMillis);
  // Switching to WAL needs a moment's lock of its own; the mode then stays
  // with the file.
  TRY(database->execWaitingOutLocks("PRAGMA journal_mode=WAL"));
  // As PostgreSQL does: a detail row needs its inspection.
  TRY(database->exec("PRAGMA foreign_keys=ON"));
  return std::unique_ptr<Database>(std::move(database));
}

}  // namespace history
