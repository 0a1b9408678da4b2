/*
 * Opens a history store over PostgreSQL or a SQLite file chosen by a location string, brings its
 * schema up to date, and records, finds and loads inspections through the one Database the Store
 * owns. Failures before anything is open are wrapped with placeOf's text; later ones go through
 * fail, which names the store by Where().Text() and the operation. Record compresses the capture
 * before its write transaction and Load decompresses it with the stored size; Previous looks up an
 * ID and then hands it to Load.
 */
#include "history/store.h"

#include <climits>

#include "history/compress.h"
#include "history/keys.h"
#include "history/postgres_database.h"
#include "history/rows.h"
#include "history/sqlite_database.h"

namespace history {

const base::Error ErrNoInspection = base::Error::Sentinel("no such inspection");

namespace {

// The location picks the backend: a server URL goes to PostgreSQL, any other text containing "://"
// is refused, empty means the default file, and anything else is taken as a SQLite path.
base::Result<std::unique_ptr<Database>> openDatabase(std::string_view location) {
  if (IsServerURL(location)) return OpenPostgreSQL(location);
  if (location.find("://") != std::string_view::npos) {
    // Never echo the URL: it may carry a password.
    return base::Error("not a history location: a URL must begin with postgresql:// or postgres://");
  }
  if (location.empty()) return OpenSQLite(TRY(DefaultFilePath()));
  return OpenSQLite(std::string(location));
}

// The place a location names, for errors before anything is open.
std::string placeOf(std::string_view location) {
  if (IsServerURL(location)) {
    auto where = ServerLocation(location);
    // A server URL that ServerLocation cannot parse is named only as "PostgreSQL", so none of the
    // URL's text reaches the error.
    return where.ok() ? where->Text() : "PostgreSQL";
  }
  if (location.empty()) return DefaultFilePath().ValueOrBecauseErrorIsIgnored("");
  // A URL of another kind gives empty text, so Open's error reads just "open history" and never
  // repeats the URL.
  return location.find("://") == std::string_view::npos ? std::string(location) : std::string();
}

}  // namespace

base::Result<std::unique_ptr<Store>> Store::Open(std::string_view location) {
  auto db = openDatabase(location);
  if (!db.ok()) {
    const std::string place = placeOf(location);
    return base::Wrap(db.error(), place.empty() ? "open history" : "open history " + place);
  }
  return Over(std::move(*db));
}

base::Result<std::unique_ptr<Store>> Store::Over(std::unique_ptr<Database> db) {
  std::unique_ptr<Store> store(new Store(std::move(db)));
  // Migrate runs before the store is handed out, so no caller reaches a database that is
  // unmigrated or from a newer schema.
  if (auto migrated = Migrate(*store->m_db); !migrated.ok()) return store->fail(migrated.error(), "open");
  return store;
}

base::Error Store::fail(const base::Error& cause, std::string_view operation) const {
  return base::Wrap(cause, "history " + Where().Text() + ": " + std::string(operation));
}

base::Result<int64_t> Store::Record(const Inspection& inspection) {
  // Compressed before the transaction begins, so that others wait less.
  auto packed = Compress(inspection.Capture);
  if (!packed.ok()) return fail(packed.error(), "record");
  if (auto begun = m_db->BeginWrite(); !begun.ok()) return fail(begun.error(), "record");
  auto id = InsertInspection(*m_db, inspection, *packed);
  if (!id.ok()) {
    // Rolling back after a failed insert leaves no part of the inspection recorded.
    m_db->Rollback();
    return fail(id.error(), "record");
  }
  if (auto committed = m_db->Commit(); !committed.ok()) {
    // SQLite's Rollback does nothing when no transaction is open, so it may be called here even if
    // the failed COMMIT already ended the transaction.
    m_db->Rollback();
    return fail(committed.error(), "record");
  }
  return *id;
}

base::Result<std::vector<Listing>> Store::Find(std::string_view key) {
  const std::string normalized = NormalizedKey(key);
  // A key that normalizes to empty matches nothing, so the list is returned empty without a query.
  if (normalized.empty()) return std::vector<Listing>();
  auto listings = SelectListings(*m_db, StoredText(normalized), kMaxListed);
  if (!listings.ok()) return fail(listings.error(), "find");
  return listings;
}

base::Result<Inspection> Store::Load(int64_t id) {
  auto stored = SelectInspection(*m_db, id);
  if (!stored.ok()) return fail(stored.error(), "load");
  if (!stored->has_value()) {
    return fail(base::Error::WithCauses("no inspection " + std::to_string(id), {ErrNoInspection}), "load");
  }
  StoredInspection& found = **stored;
  // Checked before the cast: -1 would become 18446744073709551615 as uint64_t and be taken as the
  // expected size.
  if (found.CaptureSize < 0) return fail(base::Error("capture damaged: negative size"), "load");
  auto capture = Decompress(found.PackedCapture, static_cast<uint64_t>(found.CaptureSize));
  if (!capture.ok()) return fail(capture.error(), "load inspection " + std::to_string(id));
  found.Record.Capture = std::move(*capture);
  return std::move(found.Record);
}

base::Result<std::optional<Inspection>> Store::Previous(const Inspection& of) {
  const std::string device = DeviceIdentity(of.Device);
  // A device with neither ECID nor serial has no identity to match, so it has no previous
  // inspection.
  if (device.empty()) return std::optional<Inspection>();
  // An unrecorded inspection has ID 0; INT64_MAX as the tie-breaker makes every recorded
  // inspection at the same time count as earlier.
  auto id = SelectPreviousID(*m_db, StoredText(device), StoredTime(of.Time), of.ID == 0 ? INT64_MAX : of.ID);
  if (!id.ok()) return fail(id.error(), "find the previous inspection");
  if (!id->has_value()) return std::optional<Inspection>();
  // Load's errors are already wrapped by fail, so TRY passes them on unchanged.
  return std::optional<Inspection>(TRY(Load(**id)));
}

}  // namespace history
