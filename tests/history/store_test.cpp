// The history store's behaviour, the same tests against SQLite and
// PostgreSQL.
#include <gtest/gtest.h>

#include "history/from_report.h"
#include "history/keys.h"
#include "store_fixture.h"

namespace history::testing {
namespace {

using std::chrono::seconds;

// Each TEST_P in this file runs twice, once per backend. BackendName turns the parameter into the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

// Record assigns the ID, so an inspection compared with a loaded one needs that ID filled in
// first.
Inspection withID(Inspection in, int64_t id) {
  in.ID = id;
  return in;
}

TEST_P(StoreTest, LoadGivesBackWhatWasRecorded) {
  Inspection bare;  // nothing read: no keys, no battery, no checks, no capture
  bare.Time = inspect::Time(seconds(1));
  Inspection odd = Sample("F17X8FUXKPGD", 1741257000);
  // Non-ASCII text, quotes, SQL comment marks and placeholder-like tokens such as $1, ?1 and :x go
  // into stored values. Any quoting or placeholder handling that altered them shows up as a
  // mismatch after Load.
  odd.Station = "Kasse 3 – 收银台";
  odd.Device.Name = "Robert'); DROP TABLE inspections; -- $1 ?1 :x";
  odd.Checks.push_back({"other", "note", inspect::Status::Fail, "quote ' double \" backslash \\ percent %"});
  // A battery with a zero cycle count and an empty serial must come back as zero and empty.
  odd.Battery = {79.6, 0, ""};
  // A time with nanoseconds must survive the round trip exactly, since equality compares Time.
  odd.Time = inspect::Time(std::chrono::nanoseconds(1741257000123456789));
  auto store = Open();
  ASSERT_TRUE(store);
  for (const Inspection& in : {Sample("K7QH3V9D2M", 1741255800), bare, odd}) {
    auto id = store->Record(in);
    ASSERT_TRUE(id.ok()) << id.error().Text();
    auto loaded = store->Load(*id);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
    // The comparison covers every field, including checks, parts and capture, for the full sample,
    // the bare inspection and the odd one.
    EXPECT_EQ(*loaded, withID(in, *id));
  }
}

// The parts a report read are kept under their stable keys, so that a
// later inspection in another language finds the same part.
TEST_P(StoreTest, PartSerialsOfAReportComeBackByKey) {
  inspect::RawData raw;
  // The raw data is given a ProductType and a UniqueChipID.
  raw.Root = plistx::Dictionary{{"UniqueChipID", int64_t{8828721297986454}}, {"ProductType", "iPhone15,4"}};
  raw.Parts["camera"] = plistx::Dictionary{{"BackCameraModuleSerialNumString", "DN8335201XQ0000AB"},
                                           {"FrontIRCameraModuleSerialNumString", "DNM3351K2ZB0000CD"},
                                           {"BackTeleTwoCameraModuleSerialNumString", "DNT335300AA0000EF"}};
  // The cover glass value carries a '+' suffix that the wanted part drops. The panel value is
  // filler, so no partPanel is expected.
  raw.Parts["product"] = plistx::Dictionary{{"coverglass-serial-number", "FXC33410ZQ20000V8+11110000"},
                                            {"raw-panel-serial-number", "XXXXXXXXXXXXXXXXX"}};
  inspect::Report report;
  // A Chinese report: the part keys must come out the same as in any other language.
  report.Lang = "zh-Hans";
  report.Time = inspect::Time(seconds(1741255800));
  report.Battery.emplace();
  report.Battery->Serial = "F8Y33516A7N0000RRD";
  auto in = FromReport(report, raw);
  ASSERT_TRUE(in.ok()) << in.error().Text();
  const std::map<std::string, std::string> want{
      {"partBackWide", "DN8335201XQ0000AB"},
      {"partFaceIDCamera", "DNM3351K2ZB0000CD"},
      {"BackTeleTwoCameraModuleSerialNumString", "DNT335300AA0000EF"},  // a module without a name of its own
      {"partCoverGlass", "FXC33410ZQ20000V8"},                          // the panel's filler is no serial
      {"partBattery", "F8Y33516A7N0000RRD"}};
  // Checked before storing, so a failure points at FromReport and not at the store.
  EXPECT_EQ(in->Parts, want);
  auto store = Open();
  ASSERT_TRUE(store);
  auto id = store->Record(*in);
  ASSERT_TRUE(id.ok()) << id.error().Text();
  auto loaded = store->Load(*id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  EXPECT_EQ(loaded->Parts, want);
}

TEST_P(StoreTest, MalformedTextIsKeptAlikeInBothStores) {
  Inspection in = Sample("K7QH3V9D2M", 100);
  // Invalid UTF-8 bytes and an embedded NUL. Both backends must return U+FFFD in their place: the
  // two bad bytes become two replacement characters, and the NUL becomes one.
  in.Device.Name = std::string("Lena\xff\xfe", 6);
  in.Checks = {{"other", "raw", inspect::Status::Info, std::string("a\0b", 3)}};
  auto store = Open();
  ASSERT_TRUE(store);
  auto id = store->Record(in);
  ASSERT_TRUE(id.ok()) << id.error().Text();
  auto loaded = store->Load(*id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  EXPECT_EQ(loaded->Device.Name, "Lena\uFFFD\uFFFD");
  EXPECT_EQ(loaded->Checks.at(0).Value, "a\uFFFDb");
}

TEST_P(StoreTest, FindsByEveryKeyNewestFirst) {
  auto store = Open();
  ASSERT_TRUE(store);
  std::vector<int64_t> ids;
  // Recorded out of time order, so the newest-first result of Find cannot come from insertion
  // order. ids[0] is at 300, ids[1] at 100 and ids[2] at 200.
  for (int64_t t : {300, 100, 200}) ids.push_back(*store->Record(Sample("K7QH3V9D2M", t)));
  Inspection other = Sample("F17X8FUXKPGD", 400, "AAAA");
  // Another phone with keys of its own. It must never appear among the K7QH3V9D2M results, which
  // stay at exactly three.
  other.Device = {.UDID = "e07b3c59a14d2f6081b9c3e5d7f2a4068e1c3b5d", .ECID = "AAAA", .Serial = "F17X8FUXKPGD"};
  ASSERT_TRUE(store->Record(other).ok());

  // The sample device's UDID, serial, both IMEIs and ECID, each also in other letter case, with
  // surrounding whitespace or in other spellings of the ECID. Each must find the same three
  // inspections.
  for (const char* key : {"00008120-001F5DACDCC99396", "00008120-001f5dacdcc99396", "K7QH3V9D2M", " k7qh3v9d2m\n",
                          "356789012345675", "356789012345683", "1F5DACDCC99396", "0x1f5dacdcc99396",
                          "001F5DACDCC99396", "8828721297986454"}) {
    auto found = store->Find(key);
    ASSERT_TRUE(found.ok()) << found.error().Text();
    ASSERT_EQ(found->size(), 3u) << key;
    EXPECT_EQ((*found)[0].ID, ids[0]) << key;  // 300
    EXPECT_EQ((*found)[1].ID, ids[2]) << key;  // 200
    EXPECT_EQ((*found)[2].ID, ids[1]) << key;  // 100
  }
  // Only the newest match is compared field by field. The other two are checked by ID above.
  const Listing expected{ids[0], inspect::Time(seconds(300)), "desk-2", "K7QH3V9D2M", "iPhone15,4", "18.3.1",
                         "attention", 100.0, 86};
  EXPECT_EQ(store->Find("K7QH3V9D2M")->front(), expected);
  // The other phone is found by its own UDID, once.
  EXPECT_EQ(store->Find("e07b3c59a14d2f6081b9c3e5d7f2a4068e1c3b5d")->size(), 1u);
  // Empty and blank keys, a serial one character short, a lone wildcard and a quote-laden string
  // must all match nothing, not everything and not an error.
  for (const char* unknown : {"", "  ", "K7QH3V9D2", "%", "K7QH3V9D2M' OR '1'='1"}) {
    auto found = store->Find(unknown);
    ASSERT_TRUE(found.ok()) << found.error().Text();
    EXPECT_TRUE(found->empty()) << unknown;
  }
}

TEST_P(StoreTest, PreviousIsTheNewestEarlierInspectionOfTheSameDevice) {
  auto store = Open();
  ASSERT_TRUE(store);
  auto record = [&](Inspection in) {
    auto id = store->Record(in);
    EXPECT_TRUE(id.ok()) << id.error().Text();
    // If recording failed, the ID is 0; the EXPECT above has already reported that failure.
    return withID(in, id.ValueOrBecauseErrorIsIgnored(0));
  };
  const Inspection first = record(Sample("K7QH3V9D2M", 100));
  const Inspection sameTime = record(Sample("K7QH3V9D2M", 100));
  // Another phone with the same serial but another ECID (a copied serial)
  // is not the same device; a later one is not earlier.
  record(Sample("K7QH3V9D2M", 150, "BBBB"));
  const Inspection later = record(Sample("K7QH3V9D2M", 300));
  // Without an ECID, Previous can match these two only by serial, and the second's lower-case
  // serial must still find the first.
  Inspection noECID = record(Sample("F17X8FUXKPGD", 100, ""));
  Inspection noECIDAgain = record(Sample("f17x8fuxkpgd", 200, ""));

  struct Case {
    const char* name;
    Inspection of;
    int64_t expected;  // 0: none
  };
  // Same keys and time as later but not recorded (ID 0). Its previous must be later itself.
  Inspection unrecorded = Sample("K7QH3V9D2M", 300);
  // No serial and no ECID: nothing may match, whatever is stored.
  Inspection noKeys = Sample("", 500, "");
  for (const Case& c : {Case{"first", first, 0}, Case{"same time, lower ID", sameTime, first.ID},
                        Case{"later", later, sameTime.ID}, Case{"not recorded, same time", unrecorded, later.ID},
                        Case{"by serial", noECIDAgain, noECID.ID}, Case{"no keys", noKeys, 0}}) {
    auto previous = store->Previous(c.of);
    ASSERT_TRUE(previous.ok()) << c.name << ": " << previous.error().Text();
    EXPECT_EQ(previous->has_value() ? (*previous)->ID : 0, c.expected) << c.name;
  }
  auto whole = store->Previous(later);
  ASSERT_TRUE(whole.ok() && whole->has_value());
  // Previous returns the whole inspection, not a listing, so it compares equal to sameTime.
  EXPECT_EQ(**whole, sameTime);  // the whole inspection, capture included
}

// Only Open has run, so ID 42 is unknown. The error must be ErrNoInspection, and its text must
// name the store's location.
TEST_P(StoreTest, LoadOfAnUnknownInspectionSaysSo) {
  auto store = Open();
  ASSERT_TRUE(store);
  auto loaded = store->Load(42);
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(base::Is(loaded.error(), ErrNoInspection));
  EXPECT_NE(loaded.error().Text().find(store->Where().Text()), std::string::npos) << loaded.error().Text();
}

// A database that fails the first statement containing a marker, as a
// full disk or a dropped connection would half-way through an inspection.
class FailingDatabase final : public Database {
 public:
  // Fails only once. After m_failed is set, every statement, including later ones with the marker,
  // goes to the wrapped database, so the same store can record again.
  FailingDatabase(std::unique_ptr<Database> db, std::string marker) : m_db(std::move(db)), m_marker(std::move(marker)) {}
  base::Result<std::vector<Row>> Run(std::string_view sql, std::span<const Value> params) override {
    if (!m_failed && sql.find(m_marker) != std::string_view::npos) {
      m_failed = true;
      return base::Error("disk I/O error");
    }
    return m_db->Run(sql, params);
  }
  base::Status BeginWrite() override { return m_db->BeginWrite(); }
  base::Status BeginSchemaChange() override { return m_db->BeginSchemaChange(); }
  base::Status Commit() override { return m_db->Commit(); }
  void Rollback() override { m_db->Rollback(); }
  history::Dialect Dialect() const override { return m_db->Dialect(); }
  const Location& Where() const override { return m_db->Where(); }

 private:
  std::unique_ptr<Database> m_db;
  std::string m_marker;
  bool m_failed = false;
};

TEST_P(StoreTest, AnInspectionIsRecordedWholeOrNotAtAll) {
  // Failing the parts insert, then the captures insert, breaks a recording part-way. Each round
  // then records F17X8FUXKPGD at 200 through the same store.
  for (const char* failing : {"INSERT INTO parts", "INSERT INTO captures"}) {
    auto store = Store::Over(std::make_unique<FailingDatabase>(Raw(), failing));
    ASSERT_TRUE(store.ok()) << store.error().Text();
    auto failed = (*store)->Record(Sample("K7QH3V9D2M", 100));
    ASSERT_FALSE(failed.ok()) << failing;
    EXPECT_NE(failed.error().Text().find("disk I/O error"), std::string::npos) << failed.error().Text();
    // The same store goes on: the next inspection is recorded.
    ASSERT_TRUE((*store)->Record(Sample("F17X8FUXKPGD", 200)).ok());
  }
  auto raw = Raw();
  ASSERT_TRUE(raw);
  // For every table, all rows must belong to F17X8FUXKPGD inspections, so no part of either failed
  // K7QH3V9D2M recording remains.
  for (const char* table : {"inspections", "checks", "parts", "captures"}) {
    EXPECT_EQ(Count(*raw, std::string("SELECT COUNT(*) FROM ") + table),
              Count(*raw, std::string("SELECT COUNT(*) FROM ") + table + " WHERE " +
                              (std::string(table) == "inspections" ? "id" : "inspection_id") +
                              " IN (SELECT id FROM inspections WHERE serial = 'F17X8FUXKPGD')"))
        << table;
  }
  // Two rows: one successful recording per loop round.
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM inspections"), 2);
  // The failed recordings also left no search keys.
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM inspection_keys WHERE key = 'K7QH3V9D2M'"), 0);
}

TEST_P(StoreTest, ReopeningKeepsInspectionsAndMigratesOnce) {
  int64_t id = 0;
  {
    auto store = Open();
    ASSERT_TRUE(store);
    id = store->Record(Sample("K7QH3V9D2M", 100)).ValueOrBecauseErrorIsIgnored(0);
  }
  auto store = Open();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Load(id).ok());
  auto raw = Raw();
  ASSERT_TRUE(raw);
  // Exactly one row: reopening must not add a second version row.
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM schema_version"), 1);
  EXPECT_EQ(Count(*raw, "SELECT version FROM schema_version"), kSchemaVersion);
}

TEST_P(StoreTest, AStoreOfANewerVersionIsLeftAlone) {
  ASSERT_TRUE(Open());
  auto raw = Raw();
  ASSERT_TRUE(raw);
  // Makes the store look as if a newer program wrote it.
  ASSERT_TRUE(raw->Run("UPDATE schema_version SET version = 99").ok());
  auto store = Store::Open(m_location);
  ASSERT_FALSE(store.ok());
  EXPECT_TRUE(base::Is(store.error(), ErrStoreNewer)) << store.error().Text();
  // The refused open must leave the version it found untouched.
  EXPECT_EQ(Count(*raw, "SELECT version FROM schema_version"), 99);
}

TEST_P(StoreTest, ADamagedCaptureIsAnErrorNotACrash) {
  auto store = Open();
  ASSERT_TRUE(store);
  auto raw = Raw();
  ASSERT_TRUE(raw);
  struct Case {
    const char* name;
    const char* spoil;  // $1 the value, $2 the inspection
    Value value;
  };
  // Three ways to spoil a stored capture: a few replacement bytes, a size far beyond any capture,
  // and a size one short of the real one. Each must make Load fail with an error mentioning the
  // capture.
  for (const Case& c : {Case{"bytes", "UPDATE captures SET zlib = $1 WHERE inspection_id = $2", Blob{{0x78, 0x9c, 1, 2}}},
                        Case{"size beyond any capture", "UPDATE captures SET size = $1 WHERE inspection_id = $2",
                             int64_t{1} << 40},
                        Case{"size short by one", "UPDATE captures SET size = size - $1 WHERE inspection_id = $2",
                             int64_t{1}}}) {
    // A fresh inspection per case, so each spoil hits an untouched capture.
    const int64_t id = store->Record(Sample("K7QH3V9D2M", 100)).ValueOrBecauseErrorIsIgnored(0);
    ASSERT_TRUE(raw->Run(c.spoil, std::vector<Value>{c.value, id}).ok()) << c.name;
    auto loaded = store->Load(id);
    ASSERT_FALSE(loaded.ok()) << c.name;
    EXPECT_NE(loaded.error().Text().find("capture"), std::string::npos) << loaded.error().Text();
  }
}

TEST_P(StoreTest, WhereNamesTheStoreWithoutCredentials) {
  auto store = Open();
  ASSERT_TRUE(store);
  const Location& where = store->Where();
  if (GetParam() == Backend::SQLite) {
    EXPECT_EQ(where.Kind, LocationKind::File);
    EXPECT_EQ(where.Text(), m_location);
    return;
  }
  EXPECT_EQ(where.Kind, LocationKind::Server);
  EXPECT_TRUE(where.Host.starts_with("/tmp/tarnwick-pg-")) << where.Host;
  // The shown text must carry no credentials; the user name is checked at the end.
  EXPECT_TRUE(where.Text().starts_with("postgresql:///t")) << where.Text();
  // The test server trusts local connections and ignores the password.
  std::string withPassword = m_location;
  // 9 is the length of "tarnwick@". That text is replaced by a user with a password containing
  // percent-encoded characters. The shown location must match the password-less one exactly.
  withPassword.replace(withPassword.find("tarnwick@"), 9, "tarnwick:hunter2%21@");
  auto protectedStore = Store::Open(withPassword);
  ASSERT_TRUE(protectedStore.ok()) << protectedStore.error().Text();
  EXPECT_EQ((*protectedStore)->Where().Text(), where.Text());
  EXPECT_EQ(where.Text().find("tarnwick@"), std::string::npos);  // no user name either
}

TEST_P(StoreTest, RecordsAgainAfterTheServerDroppedTheConnection) {
  if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "a file has no connection to lose";
  auto store = Open();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Record(Sample("K7QH3V9D2M", 100)).ok());
  auto raw = Raw();
  ASSERT_TRUE(raw);
  // Ends every other connection to this test database, including the store's, but not raw's own.
  ASSERT_TRUE(raw->Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE datname = current_database() AND pid <> pg_backend_pid()")
                  .ok());
  // The first call may see the dropped connection; the store makes it
  // again and the inspection after it is recorded.
  base::IgnoreErrorBecause(store->Find("K7QH3V9D2M"), "this call may be the one that finds the connection gone");
  auto again = store->Record(Sample("K7QH3V9D2M", 200));
  ASSERT_TRUE(again.ok()) << again.error().Text();
  // Both recordings, before and after the drop, are found.
  EXPECT_EQ(store->Find("K7QH3V9D2M")->size(), 2u);
}

}  // namespace
}  // namespace history::testing
