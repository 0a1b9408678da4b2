// Several processes recording into one store at once, as two windows on
// one computer or several desks on one server do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "history/keys.h"
#include "history/sqlite_database.h"
#include "store_fixture.h"

namespace history::testing {
namespace {

constexpr int kProcesses = 4;
constexpr int kEach = 50;

std::string serialOf(int process, int n) { return "P" + std::to_string(process) + "N" + std::to_string(n); }

// A child's work: open the store (the first opening of a new store, for
// all four at once), record its inspections, and exit 0 when all went in.
[[noreturn]] void recordAll(const std::string& location, int process, int startFd) {
  char go;
  while (::read(startFd, &go, 1) < 0) {
  }
  auto store = Store::Open(location);
  if (!store.ok()) {
    std::fprintf(stderr, "process %d: %s\n", process, store.error().Text().c_str());
    ::_exit(1);
  }
  for (int n = 0; n < kEach; ++n) {
    auto id = (*store)->Record(Sample(serialOf(process, n), 1000 + n, std::to_string(process * 1000 + n)));
    if (!id.ok()) {
      std::fprintf(stderr, "process %d, inspection %d: %s\n", process, n, id.error().Text().c_str());
      ::_exit(1);
    }
  }
  ::_exit(0);
}

TEST_P(StoreTest, FourProcessesRecordingAtOnceLoseAndDuplicateNothing) {
  // Every child waits on the pipe until all exist, then they start together.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      recordAll(m_location, p, start[0]);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a recording process failed (see its output)";
  }

  auto store = Open();
  ASSERT_TRUE(store);
  std::set<int64_t> ids;
  for (int p = 0; p < kProcesses; ++p) {
    for (int n = 0; n < kEach; ++n) {
      auto found = store->Find(serialOf(p, n));
      ASSERT_TRUE(found.ok()) << found.error().Text();
      ASSERT_EQ(found->size(), 1u) << serialOf(p, n);
      ids.insert(found->front().ID);
    }
  }
  EXPECT_EQ(ids.size(), size_t{kProcesses * kEach});
  auto raw = Raw();
  ASSERT_TRUE(raw);
  const Inspection sample = Sample("P0N0", 0);
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM inspections"), kProcesses * kEach);
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM checks"), int64_t(kProcesses * kEach * sample.Checks.size()));
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM parts"), int64_t(kProcesses * kEach * sample.Parts.size()));
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM captures"), kProcesses * kEach);
  EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM schema_version"), 1);
}

// Every process that opens a new file turns it to WAL. While another
// connection writes the file still in its first mode, SQLite refuses that
// switch at once instead of waiting (it could deadlock); four processes
// opening a new store together lost that race now and then. Opening must
// wait its turn: here the other writer ends after a moment.
TEST(SQLiteFile, OpeningWaitsForAWriterOfANewFileInsteadOfFailing) {
  char folderTemplate[] = "/tmp/history-open-XXXXXX";
  ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
  const std::string path = std::string(folderTemplate) + "/history.sqlite";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "CREATE TABLE other (x); BEGIN IMMEDIATE; INSERT INTO other VALUES (1)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  std::thread finisher([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  auto opened = OpenSQLite(path);
  finisher.join();
  sqlite3_close(writer);
  EXPECT_TRUE(opened.ok()) << opened.error().Text();
  std::filesystem::remove_all(folderTemplate);
}

}  // namespace
}  // namespace history::testing
