/*
 * Sets up each parameterised store test against one of two backends. For SQLite, m_location is a
 * file in a fresh temporary folder. For PostgreSQL, it is the URL of a new database on the one
 * shared throwaway server. Open and Raw both open m_location, one through the store and one as a
 * bare Database, so a test can record through one and look at or spoil rows through the other.
 * Sample builds a fully filled inspection for tests to record and compare.
 */
#include "store_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "history/postgres_database.h"
#include "history/sqlite_database.h"
#include "pg_server.h"

namespace history::testing {
namespace {

// Starts the server the first time a test needs it; TearDown at the end of
// the whole run stops it, whether tests passed or not.
class ServerEnvironment : public ::testing::Environment {
 public:
  // Only the first call tries to start the server. Later calls return the same pointer, or nullptr
  // with the same saved reason, without trying again, so one failed start skips every PostgreSQL
  // test quickly.
  ThrowawayServer* Get(std::string* why) {
    if (!m_tried) {
      m_tried = true;
      auto server = ThrowawayServer::Start({});
      if (server.ok()) {
        m_server = std::move(*server);
      } else {
        m_why = server.error().Text();
      }
    }
    *why = m_why;
    return m_server.get();
  }
  void TearDown() override { m_server.reset(); }

 private:
  bool m_tried = false;
  std::unique_ptr<ThrowawayServer> m_server;
  std::string m_why;
};

// Registered during static initialisation so gtest runs TearDown once after all tests. gtest owns
// the environment object; g_server only keeps a typed pointer to it for Get.
ServerEnvironment* const g_server =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

}  // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

void StoreTest::SetUp() {
  // mkdtemp rewrites the six X characters in place, so the template must be a writable array and
  // not a string literal. The folder is made for both backends so TearDown always has a path to
  // remove.
  char folder[] = "/tmp/history-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  m_folder = folder;
  if (GetParam() == Backend::SQLite) {
    m_location = m_folder + "/history.sqlite";
    return;
  }
  std::string why;
  ThrowawayServer* server = g_server->Get(&why);
  // CI installs PostgreSQL; elsewhere say plainly that these did not run.
  if (server == nullptr) GTEST_SKIP() << "no PostgreSQL server for the tests: " << why;
  auto url = server->NewDatabase();
  ASSERT_TRUE(url.ok()) << url.error().Text();
  m_location = *url;
}

void StoreTest::TearDown() {
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
}

std::unique_ptr<Store> StoreTest::Open() {
  auto store = Store::Open(m_location);
  EXPECT_TRUE(store.ok()) << store.error().Text();
  // The EXPECT marks the test failed but lets it go on, so callers must check for nullptr before
  // using the store.
  return store.ok() ? std::move(*store) : nullptr;
}

std::unique_ptr<Database> StoreTest::Raw() {
  auto db = GetParam() == Backend::SQLite ? OpenSQLite(m_location) : OpenPostgreSQL(m_location);
  EXPECT_TRUE(db.ok()) << db.error().Text();
  return db.ok() ? std::move(*db) : nullptr;
}

int64_t StoreTest::Count(Database& db, const std::string& sql) {
  auto rows = db.Run(sql);
  EXPECT_TRUE(rows.ok()) << rows.error().Text();
  // -1 stands for a failed query or an empty result, a value no COUNT can return.
  return rows.ok() && !rows->empty() ? IntAt(rows->front(), 0) : -1;
}

Inspection Sample(const std::string& serial, int64_t seconds, const std::string& ecid) {
  Inspection in;
  in.Time = inspect::Time(std::chrono::seconds(seconds));
  in.Station = "desk-2";
  in.ProgramVersion = "0.1.0";
  in.Device = {"00008120-001F5DACDCC99396", ecid, serial, "356789012345675", "356789012345683",
               "iPhone15,4", "18.3.1", "22D72", "Anna’s iPhone"};
  in.Verdict = "attention";
  in.Counts = {24, 0, 1, 0, 0};
  in.Checks = {{"basics", "model", inspect::Status::Pass, "iPhone15,4"},
               {"security", "activationLock", inspect::Status::Warn, "on"},
               {"battery", "batteryHealth", inspect::Status::Pass, "100 %"},
               {"parts", "display", inspect::Status::Info, ""},
               {"other", "jailbreak", inspect::Status::Unknown, "—"}};
  in.Battery = {100.0, 86, "F8Y33516A7N0000RRD"};
  in.Parts = {{"partPanel", "G9P3412AB5C0000TQ"}, {"partCoverGlass", "FXC33410ZQ20000V8"}};
  // The capture bytes depend on the serial's length, so samples with serials of different lengths
  // differ in capture too. With a 10-character serial the first bytes are 10, 17 and 24, and there
  // are 4000 in all.
  for (int i = 0; i < 4000; ++i) in.Capture.push_back(static_cast<uint8_t>((i * 7 + serial.size()) % 251));
  return in;
}

}  // namespace history::testing
