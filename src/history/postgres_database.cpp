#include "history/postgres_database.h"

#include <endian.h>
#include <libpq-fe.h>

#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <unordered_map>

namespace history {
namespace {

// Type identifiers of the PostgreSQL column types the store uses.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

// Serialises schema changes across every process that opens the same
// database (pg_advisory_xact_lock): "tarnwik" in ASCII.
constexpr int64_t kSchemaLockKey = 0x007461726e77696b;

// libpq prints server notices ("relation … already exists, skipping") to
// standard error unless told otherwise; nothing is logged in normal work.
void dropNotice(void*, const char*) {}

template <typename T>
T bigEndian(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

Value readBinary(Oid type, const char* p, int length) {
  switch (type) {
    case kBool: return int64_t{length == 1 && p[0] != 0};
    case kInt2: return static_cast<int64_t>(static_cast<int16_t>(be16toh(bigEndian<uint16_t>(p))));
    case kInt4: return static_cast<int64_t>(static_cast<int32_t>(be32toh(bigEndian<uint32_t>(p))));
    case kInt8: return static_cast<int64_t>(be64toh(bigEndian<uint64_t>(p)));
    case kFloat4: {
      const uint32_t bits = be32toh(bigEndian<uint32_t>(p));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return static_cast<double>(f);
    }
    case kFloat8: {
      const uint64_t bits = be64toh(bigEndian<uint64_t>(p));
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case kBytea: return Blob{std::vector<uint8_t>(p, p + length)};
    default: return std::string(p, static_cast<size_t>(length));  // text in the binary form is its bytes
  }
}

// The parameters of one call in libpq's form. Numbers travel as text (the
// server reads them into the column's type); bytes travel as binary.
struct Parameters {
  std::deque<std::string> texts;  // a deque keeps the texts where values points at them
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<Oid> types;

  explicit Parameters(std::span<const Value> params) {
    for (const Value& value : params) add(value);
  }

 private:
  void add(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return push(nullptr, 0, 0, 0);
    if (const auto* b = std::get_if<Blob>(&value)) {
      return push(reinterpret_cast<const char*>(b->Bytes.data()), b->Bytes.size(), 1, kBytea);
    }
    if (const auto* s = std::get_if<std::string>(&value)) return push(s->c_str(), s->size(), 0, 0);
    if (const auto* n = std::get_if<int64_t>(&value)) texts.push_back(fmt::format("{}", *n));
    if (const auto* r = std::get_if<double>(&value)) texts.push_back(fmt::format("{}", *r));
    push(texts.back().c_str(), texts.back().size(), 0, 0);
  }
  void push(const char* data, size_t length, int format, Oid type) {
    // An empty value must still point somewhere: a null pointer means NULL.
    values.push_back(data == nullptr && format == 1 ? "" : data);
    lengths.push_back(static_cast<int>(length));
    formats.push_back(format);
    types.push_back(type);
  }
};

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultFree>;

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(PGconn* conn, Location where, std::vector<std::string> secrets)
      : m_conn(conn), m_where(std::move(where)), m_secrets(std::move(secrets)) {}
  ~PostgresDatabase() override { PQfinish(m_conn); }

  base::Result<std::vector<Row>> Run(std::string_view sql, std::span<const Value> params) override {
    TRY(reconnectWhenLost());
    const std::string& name = *TRY(prepare(sql, params));
    Parameters p(params);
    ResultPtr result(PQexecPrepared(m_conn, name.c_str(), static_cast<int>(params.size()), p.values.data(),
                                    p.lengths.data(), p.formats.data(), /*resultFormat binary*/ 1));
    TRY(check(result.get()));
    return rows(result.get());
  }

  base::Status BeginWrite() override { return command("BEGIN"); }

  base::Status BeginSchemaChange() override {
    TRY(command("BEGIN"));
    const Value key = kSchemaLockKey;
    if (auto locked = Run("SELECT pg_advisory_xact_lock($1)", std::span(&key, 1)); !locked.ok()) {
      Rollback();
      return locked.error();
    }
    return base::Ok();
  }

  // COMMIT of a transaction that already failed answers "ROLLBACK" without
  // an error: only "COMMIT" means the rows are kept.
  base::Status Commit() override {
    ResultPtr result(PQexec(m_conn, "COMMIT"));
    TRY(check(result.get()));
    if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) return base::Error("the transaction was rolled back");
    return base::Ok();
  }

  // A lost connection is not made again for this: the server has ended
  // its transaction with it, and a server that is gone would only keep
  // the caller waiting.
  void Rollback() override {
    if (PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) == PQTRANS_IDLE) return;
    ResultPtr result(PQexec(m_conn, "ROLLBACK"));
  }

  history::Dialect Dialect() const override { return Dialect::PostgreSQL; }
  const Location& Where() const override { return m_where; }

 private:
  base::Error failure(const char* message) const {
    std::string text = message != nullptr && message[0] != '\0' ? message : "no answer from the server";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return base::Error(Redact(std::move(text), m_secrets));
  }

  base::Status check(const PGresult* result) const {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return base::Ok();
    return failure(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
  }

  base::Status command(const char* sql) {
    TRY(reconnectWhenLost());
    ResultPtr result(PQexec(m_conn, sql));
    return check(result.get());
  }

  // A long-lived window outlives a server restart or a dropped network:
  // between transactions a lost connection is made again (its prepared
  // statements are gone with it). Within one, the transaction is lost and
  // the error stands.
  base::Status reconnectWhenLost() {
    if (PQstatus(m_conn) == CONNECTION_OK) return base::Ok();
    m_statements.clear();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) return failure(PQerrorMessage(m_conn));
    return base::Ok();
  }

  base::Result<const std::string*> prepare(std::string_view sql, std::span<const Value> params) {
    auto found = m_statements.find(std::string(sql));
    if (found != m_statements.end()) return &found->second;
    std::string name = fmt::format("tarnwick_{}", m_nextStatement++);
    Parameters p(params);
    ResultPtr result(PQprepare(m_conn, name.c_str(), std::string(sql).c_str(), static_cast<int>(params.size()),
                               p.types.data()));
    TRY(check(result.get()));
    return &m_statements.emplace(std::string(sql), std::move(name)).first->second;
  }

  static std::vector<Row> rows(const PGresult* result) {
    std::vector<Row> rows;
    const int count = PQntuples(result);
    const int columns = PQnfields(result);
    rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
      Row row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c)) {
          row.emplace_back(std::monostate{});
        } else {
          row.push_back(readBinary(PQftype(result, c), PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  PGconn* m_conn;
  Location m_where;
  std::vector<std::string> m_secrets;
  std::unordered_map<std::string, std::string> m_statements;  // SQL → prepared statement name
  int m_nextStatement = 1;
};

}  // namespace

base::Result<std::unique_ptr<Database>> OpenPostgreSQL(std::string_view url) {
  Location where = TRY(ServerLocation(url));
  std::vector<std::string> secrets = SecretsOf(url);
  const std::string expanded(url);
  // Settings before "dbname" are defaults that the URL may override.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {kConnectTimeoutSeconds.data(), "tarnwick", expanded.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, /*expand_dbname*/ 1);
  if (conn == nullptr) return base::Error("out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string text = PQerrorMessage(conn);
    PQfinish(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return base::Error(Redact(std::move(text), secrets));
  }
  PQsetNoticeProcessor(conn, dropNotice, nullptr);
  // Where the connection went, which the environment (PGHOST, PGPORT,
  // PGDATABASE) may have decided where the URL was silent.
  auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  where.Host = text(PQhost(conn));
  where.Port = text(PQport(conn));
  where.Database = text(PQdb(conn));
  return std::unique_ptr<Database>(std::make_unique<PostgresDatabase>(conn, std::move(where), std::move(secrets)));
}

}  // namespace history
