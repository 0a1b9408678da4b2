/*
 * Tests how devtable::Find picks a device table from its candidate paths: the path in
 * TARNWICK_DEVICES_TABLE, then the cache under HOME, then a file relative to the working
 * directory. Each test runs in a fresh scratch folder that holds HOME and is the working
 * directory, with the variable cleared, so only files the test writes can be found. The first path
 * that exists decides. A file that fails to read or parse ends the search with an error. A missing
 * path, or one running through a plain file, moves on to the next.
 */
#include "devtable/find.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using devtable_test::EnvGuard;
using devtable_test::TempDir;

// Relative to the scratch folder; with HOME set to its home subfolder, Paths() yields this file's
// full path as the second candidate.
constexpr const char* kCacheFile =
    "home/Downloads/3uToolsDownloads/cache/devices_table/devices_table.txt";

std::string tableVersioned(const std::string& version) {
  return R"({"version":")" + version + R"(","devices":[{"ProductType":"iPhone9,1"}]})";
}

class Find : public testing::Test {
 protected:
  Find() {
    // The variable is cleared and HOME points into the scratch folder, so no test sees a real
    // table; EnvGuard puts the old values back.
    m_env.Set("TARNWICK_DEVICES_TABLE", std::nullopt);
    m_env.Set("HOME", (m_dir.Path() / "home").string());
    // Nothing lies under the working directory unless a test puts it there.
    std::filesystem::current_path(m_dir.Path());
  }

  // Declared before m_env, so destroyed after it: EnvGuard moves the working directory back out of
  // the folder before the folder is removed.
  TempDir m_dir;
  EnvGuard m_env;
};

TEST_F(Find, PathsInOrder) {
  m_env.Set("TARNWICK_DEVICES_TABLE", "/tables/mine.json");
  EXPECT_EQ(devtable::Paths(),
            (std::vector<std::string>{"/tables/mine.json", (m_dir.Path() / kCacheFile).string(),
                                      "devices_table/devices_table.txt"}));

  // An empty variable and an unset HOME both drop their candidates, leaving only the
  // working-directory path.
  m_env.Set("TARNWICK_DEVICES_TABLE", "");
  m_env.Set("HOME", std::nullopt);
  EXPECT_EQ(devtable::Paths(), (std::vector<std::string>{"devices_table/devices_table.txt"}));
}

TEST_F(Find, MissingEnvironmentFileFallsThroughToTheHomeCache) {
  m_env.Set("TARNWICK_DEVICES_TABLE", (m_dir.Path() / "missing.json").string());
  std::string cache = m_dir.Write(kCacheFile, tableVersioned("home"));

  devtable::Found found = devtable::Find();
  ASSERT_FALSE(found.error) << found.error->Text();
  ASSERT_TRUE(found.table);
  EXPECT_EQ(found.table->Version, "home");
  EXPECT_EQ(found.path, cache);
}

TEST_F(Find, WorkingDirectoryFileIsTheLastChoice) {
  m_dir.Write("devices_table/devices_table.txt", tableVersioned("cwd"));
  devtable::Found found = devtable::Find();
  ASSERT_TRUE(found.table);
  EXPECT_EQ(found.table->Version, "cwd");
  EXPECT_EQ(found.path, "devices_table/devices_table.txt");
}

TEST_F(Find, NoFileAnywhereIsNotAnError) {
  devtable::Found found = devtable::Find();
  EXPECT_FALSE(found.table);
  EXPECT_FALSE(found.error);
  EXPECT_EQ(found.path, "");
}

TEST_F(Find, BrokenFileStopsTheSearch) {
  std::string broken = m_dir.Write("broken.json", R"({"cpus":[{"coreCount":6}]})");
  m_env.Set("TARNWICK_DEVICES_TABLE", broken);
  m_dir.Write(kCacheFile, tableVersioned("home"));

  devtable::Found found = devtable::Find();
  EXPECT_FALSE(found.table);
  EXPECT_EQ(found.path, broken);
  ASSERT_TRUE(found.error);
  EXPECT_NE(found.error->Text().find("coreCount"), std::string::npos) << found.error->Text();
}

TEST_F(Find, UnreadableFileStopsTheSearch) {
  // A folder opens but does not read.
  std::filesystem::create_directories(m_dir.Path() / "folder.json");
  std::string folder = (m_dir.Path() / "folder.json").string();
  m_dir.Write(kCacheFile, tableVersioned("home"));

  // Find also takes an explicit list of paths, which bypasses the environment.
  devtable::Found found = devtable::Find({folder, (m_dir.Path() / kCacheFile).string()});
  EXPECT_FALSE(found.table);
  EXPECT_EQ(found.path, folder);
  ASSERT_TRUE(found.error);
  EXPECT_EQ(found.error->Text(), "read " + folder + ": Is a directory");
}

TEST_F(Find, PathThroughAFileCountsAsMissing) {
  std::string file = m_dir.Write("plain", "x");
  std::string table = m_dir.Write("t.json", tableVersioned("next"));
  devtable::Found found = devtable::Find({file + "/devices_table.txt", table});
  ASSERT_TRUE(found.table);
  EXPECT_EQ(found.table->Version, "next");
}

}  // namespace
