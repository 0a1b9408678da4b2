#include "history/rows.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <string>

#include "history/keys.h"

namespace history {
namespace {

constexpr std::string_view kInsertInspection = R"(
  INSERT INTO inspections (time_ns, station, program_version, device, udid, ecid, serial, imei, imei2,
                           product_type, ios_version, ios_build, device_name, verdict, pass_count,
                           info_count, warn_count, fail_count, unknown_count, battery_health,
                           battery_cycles, battery_serial)
  VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22)
  RETURNING id)";

constexpr std::string_view kSelectInspection = R"(
  SELECT id, time_ns, station, program_version, udid, ecid, serial, imei, imei2, product_type, ios_version,
         ios_build, device_name, verdict, pass_count, info_count, warn_count, fail_count, unknown_count,
         battery_health, battery_cycles, battery_serial
  FROM inspections WHERE id = $1)";

constexpr std::string_view kSelectListings = R"(
  SELECT i.id, i.time_ns, i.station, i.serial, i.product_type, i.ios_version, i.verdict, i.battery_health,
         i.battery_cycles
  FROM inspection_keys k JOIN inspections i ON i.id = k.inspection_id
  WHERE k.key = $1
  ORDER BY i.time_ns DESC, i.id DESC
  LIMIT $2)";

constexpr std::string_view kSelectPrevious = R"(
  SELECT id FROM inspections
  WHERE device = $1 AND (time_ns, id) < ($2, $3)
  ORDER BY time_ns DESC, id DESC
  LIMIT 1)";

// Rows per INSERT of many rows: few round trips to a server, and far below
// either engine's limit on parameters.
constexpr size_t kRowsPerInsert = 100;

Value text(std::string_view s) { return StoredText(s); }

Value optionalInt(std::optional<int64_t> n) { return n ? Value(*n) : Value(); }

// A health that is not a finite number is not known: SQLite would store a
// NaN as NULL anyway, and both stores must read back alike.
Value optionalReal(std::optional<double> r) { return r && std::isfinite(*r) ? Value(*r) : Value(); }

// "INSERT INTO table (columns) VALUES ($1, …), ($k, …)" for rows rows of
// width values each.
std::string multiRowInsert(std::string_view head, size_t width, size_t rows) {
  std::string sql(head);
  sql += " VALUES ";
  size_t n = 1;
  for (size_t r = 0; r < rows; ++r) {
    sql += r == 0 ? "(" : ", (";
    for (size_t c = 0; c < width; ++c, ++n) sql += (c == 0 ? "$" : ", $") + std::to_string(n);
    sql += ")";
  }
  return sql;
}

// Inserts rows of width values each (values holds them one row after the
// other), kRowsPerInsert at a time.
base::Status insertRows(Database& db, std::string_view head, size_t width, const std::vector<Value>& values) {
  const size_t rows = values.size() / width;
  for (size_t first = 0; first < rows; first += kRowsPerInsert) {
    const size_t count = std::min(kRowsPerInsert, rows - first);
    TRY(db.Run(multiRowInsert(head, width, count), std::span(values).subspan(first * width, count * width)));
  }
  return base::Ok();
}

std::vector<Value> inspectionValues(const Inspection& in) {
  const DeviceKeys& d = in.Device;
  const StatusCounts& c = in.Counts;
  return {StoredTime(in.Time),    text(in.Station),     text(in.ProgramVersion), text(DeviceIdentity(d)),
          text(d.UDID),           text(d.ECID),         text(d.Serial),          text(d.IMEI),
          text(d.IMEI2),          text(d.ProductType),  text(d.IOSVersion),      text(d.IOSBuild),
          text(d.Name),           text(in.Verdict),     int64_t{c.Pass},         int64_t{c.Info},
          int64_t{c.Warn},        int64_t{c.Fail},      int64_t{c.Unknown},      optionalReal(in.Battery.Health),
          optionalInt(in.Battery.Cycles), text(in.Battery.Serial)};
}

base::Status insertDetails(Database& db, int64_t id, const Inspection& in) {
  std::vector<Value> checks;
  int64_t position = 0;
  for (const CheckRecord& check : in.Checks) {
    checks.insert(checks.end(), {id, position++, text(check.Category), text(check.Title),
                                 static_cast<int64_t>(check.Status), text(check.Value)});
  }
  TRY(insertRows(db, "INSERT INTO checks (inspection_id, position, category, title, status, value)", 6, checks));
  std::vector<Value> parts;
  for (const auto& [part, serial] : in.Parts) parts.insert(parts.end(), {id, text(part), text(serial)});
  TRY(insertRows(db, "INSERT INTO parts (inspection_id, part, serial)", 3, parts));
  std::vector<Value> keys;
  for (std::string& key : SearchKeys(in.Device)) keys.insert(keys.end(), {text(key), id});
  return insertRows(db, "INSERT INTO inspection_keys (key, inspection_id)", 2, keys);
}

inspect::Status statusOf(int64_t n) {
  return n >= 0 && n <= static_cast<int64_t>(inspect::Status::Fail) ? static_cast<inspect::Status>(n)
                                                                      : inspect::Status::Unknown;
}

int countAt(const Row& row, size_t column) {
  const int64_t n = IntAt(row, column);
  return n < 0 || n > INT_MAX ? 0 : static_cast<int>(n);
}

Inspection inspectionOf(const Row& row) {
  Inspection in;
  in.ID = IntAt(row, 0);
  in.Time = TimeOfStored(IntAt(row, 1));
  in.Station = TextAt(row, 2);
  in.ProgramVersion = TextAt(row, 3);
  in.Device = {TextAt(row, 4),  TextAt(row, 5),  TextAt(row, 6),  TextAt(row, 7), TextAt(row, 8),
               TextAt(row, 9),  TextAt(row, 10), TextAt(row, 11), TextAt(row, 12)};
  in.Verdict = TextAt(row, 13);
  in.Counts = {countAt(row, 14), countAt(row, 15), countAt(row, 16), countAt(row, 17), countAt(row, 18)};
  in.Battery = {OptionalRealAt(row, 19), OptionalIntAt(row, 20), TextAt(row, 21)};
  return in;
}

base::Status selectDetails(Database& db, Inspection& in) {
  const Value id = in.ID;
  for (const Row& row : TRY(db.Run("SELECT category, title, status, value FROM checks WHERE inspection_id = $1 "
                                   "ORDER BY position",
                                   std::span(&id, 1)))) {
    in.Checks.push_back({TextAt(row, 0), TextAt(row, 1), statusOf(IntAt(row, 2)), TextAt(row, 3)});
  }
  for (const Row& row : TRY(db.Run("SELECT part, serial FROM parts WHERE inspection_id = $1", std::span(&id, 1)))) {
    in.Parts.emplace(TextAt(row, 0), TextAt(row, 1));
  }
  return base::Ok();
}

}  // namespace

base::Result<int64_t> InsertInspection(Database& db, const Inspection& inspection,
                                       std::span<const uint8_t> packedCapture) {
  const std::vector<Row> inserted = TRY(db.Run(kInsertInspection, inspectionValues(inspection)));
  if (inserted.empty()) return base::Error("the new inspection got no ID");
  const int64_t id = IntAt(inserted.front(), 0);
  TRY(insertDetails(db, id, inspection));
  const std::vector<Value> capture = {id, static_cast<int64_t>(inspection.Capture.size()),
                                      Blob{std::vector<uint8_t>(packedCapture.begin(), packedCapture.end())}};
  TRY(db.Run("INSERT INTO captures (inspection_id, size, zlib) VALUES ($1, $2, $3)", capture));
  return id;
}

base::Result<std::vector<Listing>> SelectListings(Database& db, std::string_view key, int64_t limit) {
  const std::vector<Value> params = {std::string(key), limit};
  std::vector<Listing> listings;
  for (const Row& row : TRY(db.Run(kSelectListings, params))) {
    listings.push_back({IntAt(row, 0), TimeOfStored(IntAt(row, 1)), TextAt(row, 2), TextAt(row, 3), TextAt(row, 4),
                        TextAt(row, 5), TextAt(row, 6), OptionalRealAt(row, 7), OptionalIntAt(row, 8)});
  }
  return listings;
}

base::Result<std::optional<StoredInspection>> SelectInspection(Database& db, int64_t id) {
  const Value key = id;
  const std::vector<Row> rows = TRY(db.Run(kSelectInspection, std::span(&key, 1)));
  if (rows.empty()) return std::optional<StoredInspection>();
  StoredInspection stored;
  stored.Record = inspectionOf(rows.front());
  TRY(selectDetails(db, stored.Record));
  const std::vector<Row> capture =
      TRY(db.Run("SELECT size, zlib FROM captures WHERE inspection_id = $1", std::span(&key, 1)));
  if (capture.empty()) return base::Error("inspection " + std::to_string(id) + " has no capture");
  stored.CaptureSize = IntAt(capture.front(), 0);
  stored.PackedCapture = BytesAt(capture.front(), 1);
  return std::optional<StoredInspection>(std::move(stored));
}

base::Result<std::optional<int64_t>> SelectPreviousID(Database& db, std::string_view device, int64_t timeNs,
                                                      int64_t id) {
  const std::vector<Value> params = {std::string(device), timeNs, id};
  const std::vector<Row> rows = TRY(db.Run(kSelectPrevious, params));
  if (rows.empty()) return std::optional<int64_t>();
  return std::optional<int64_t>(IntAt(rows.front(), 0));
}

int64_t StoredTime(inspect::Time time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

inspect::Time TimeOfStored(int64_t nanoseconds) {
  return inspect::Time(std::chrono::duration_cast<inspect::Time::duration>(std::chrono::nanoseconds(nanoseconds)));
}

}  // namespace history
