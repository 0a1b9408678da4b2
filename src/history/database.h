// The one thing the store needs from a database engine: run a statement
// with bound parameters and hand back its rows. SQLite and PostgreSQL sit
// behind it, so the store's SQL, schema and migrations are written once.
//
// Statements number their parameters $1, $2, … (both engines read that
// form); values are always bound, never written into the SQL text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "history/location.h"

namespace history {

// Bytes kept as a BLOB (SQLite) or BYTEA (PostgreSQL).
struct Blob {
  std::vector<uint8_t> Bytes;
  bool operator==(const Blob&) const = default;
};

// A parameter or a column value: NULL, an integer, a real, text or bytes.
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;
using Row = std::vector<Value>;

// The column types whose names differ between the engines.
enum class Dialect { SQLite, PostgreSQL };

class Database {
 public:
  virtual ~Database() = default;

  // Runs one statement with params bound to $1, $2, … in order, and
  // returns its rows (none for statements without a result).
  virtual base::Result<std::vector<Row>> Run(std::string_view sql, std::span<const Value> params = {}) = 0;

  // Starts a transaction that will write: it waits for other writers
  // rather than failing later on a conflict.
  virtual base::Status BeginWrite() = 0;
  // Starts a transaction that also excludes every other process changing
  // the schema until it ends.
  virtual base::Status BeginSchemaChange() = 0;
  virtual base::Status Commit() = 0;
  // Ends a failed transaction; nothing of it is kept.
  virtual void Rollback() = 0;

  virtual history::Dialect Dialect() const = 0;
  virtual const Location& Where() const = 0;
};

// Typed reads of a row's columns. A NULL or a value of another kind reads
// as 0, empty or none.
int64_t IntAt(const Row& row, size_t column);
std::optional<int64_t> OptionalIntAt(const Row& row, size_t column);
std::optional<double> OptionalRealAt(const Row& row, size_t column);
std::string TextAt(const Row& row, size_t column);
std::vector<uint8_t> BytesAt(const Row& row, size_t column);

}  // namespace history
