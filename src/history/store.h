// The inspection history: every inspection recorded with the device's
// keys, the checks, the battery, the parts and the capture, so that a
// phone that comes back can be compared with what it was, and any past
// report made again in any language.
//
//   auto store = TRY(history::Store::Open(""));     // the default file
//   int64_t id = TRY(store->Record(inspection));
//   for (const history::Listing& l : TRY(store->Find("K7QH3V9D2M"))) …
//   std::optional<history::Inspection> before = TRY(store->Previous(inspection));
//
// A Store is used by one thread at a time. Every error names the store by
// Location::Text() and never holds a password; a front end whose Record
// fails still shows its report and warns that it was not recorded.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "history/database.h"
#include "history/inspection.h"
#include "history/location.h"
#include "history/schema.h"

namespace history {

// Load was asked for an inspection the store does not hold.
extern const base::Error ErrNoInspection;

// At most this many inspections come back from one Find.
inline constexpr int64_t kMaxListed = 1000;

class Store {
 public:
  // Opens the history at location: empty for the default file (see
  // DefaultFilePath), a PostgreSQL connection URL (IsServerURL), or the
  // path of a SQLite file. Creates the tables or brings them up to date.
  // Fails when the store cannot be reached or opened, when location is a
  // URL of another kind, or with ErrStoreNewer.
  static base::Result<std::unique_ptr<Store>> Open(std::string_view location);

  // A store over an open database, brought up to date (Migrate).
  static base::Result<std::unique_ptr<Store>> Over(std::unique_ptr<Database> db);

  // Records one inspection in one transaction: all of it or nothing.
  // Returns the ID it was given. inspection.ID is ignored.
  base::Result<int64_t> Record(const Inspection& inspection);

  // The inspections whose UDID, ECID, serial or IMEI is key (NormalizedKey
  // compares them), newest first, at most kMaxListed.
  base::Result<std::vector<Listing>> Find(std::string_view key);

  // One whole inspection with its capture; ErrNoInspection when there is
  // none with that ID.
  base::Result<Inspection> Load(int64_t id);

  // The newest inspection of the same device (DeviceIdentity: the ECID,
  // else the serial) from before of: an earlier time, or the same time and
  // a lower ID. of need not be recorded (ID 0 counts as after every
  // recorded one). None when there is no such inspection.
  base::Result<std::optional<Inspection>> Previous(const Inspection& of);

  // Where the inspections go.
  const Location& Where() const { return m_db->Where(); }

 private:
  explicit Store(std::unique_ptr<Database> db) : m_db(std::move(db)) {}
  base::Error fail(const base::Error& cause, std::string_view operation) const;

  std::unique_ptr<Database> m_db;
};

}  // namespace history
