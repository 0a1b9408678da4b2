// The current table is process-wide: the first test here must run before any
// table is set (each test runs in its own process under ctest; run alone, the
// binary keeps this file's order).
#include "devtable/startup.h"

#include <gtest/gtest.h>

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "temp_dir.h"

namespace {

using devtable_test::EnvGuard;
using devtable_test::TempDir;

// Before any LoadAtStartup call, Current() is null and the free lookups answer as if nothing were
// found. The test is skipped if an earlier test in this process already set a table.
TEST(Current, WithoutATableEveryLookupIsNotFound) {
  if (devtable::Current() != nullptr) GTEST_SKIP() << "a table was set by an earlier test";
  EXPECT_EQ(devtable::BackColor("iPhone8,4", "#e5bdb5", "en"), std::nullopt);
  EXPECT_EQ(devtable::FrontColor("iPhone8,4", "#c8caca", "en"), std::nullopt);
  EXPECT_EQ(devtable::BatteryMaker("FG123", "en"), std::nullopt);
  EXPECT_EQ(devtable::ModelOf("iPhone10,3"), devtable::Model{});
}

class Startup : public testing::Test {
 protected:
  // HOME and the working directory point into the scratch folder, so only files the test writes
  // can be found.
  Startup() {
    m_env.Set("HOME", (m_dir.Path() / "home").string());
    std::filesystem::current_path(m_dir.Path());
  }
  // Declared before m_env, so the working directory is restored before this folder is removed.
  TempDir m_dir;
  EnvGuard m_env;
};

TEST_F(Startup, BrokenFileIsReportedAndTheBuiltInTableIsUsed) {
  std::string broken = m_dir.Write("broken.json", R"({"cpus":[{"productType":"iPhone10,3",
      "coreCount":6}],"devices":[{"ProductType":"iPhone10,3"}]})");
  m_env.Set("TARNWICK_DEVICES_TABLE", broken);

  std::vector<std::pair<std::string, std::string>> reports;
  // The callback receives the path and error of the file that failed; the built-in table then
  // becomes current anyway.
  const devtable::Table* table = devtable::LoadAtStartup(
      [&](const std::string& path, const base::Error& err) { reports.emplace_back(path, err.Text()); });

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, broken);
  EXPECT_NE(reports[0].second.find("coreCount"), std::string::npos) << reports[0].second;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, devtable::Current());
  // This is the built-in table's version, which shows the fallback was taken.
  EXPECT_EQ(table->Version, "2026.10.23.01");
  EXPECT_EQ(devtable::BackColor("iPhone8,4", "#e5bdb5", "de"), "Rose Gold");
}

TEST_F(Startup, FoundFileBecomesCurrentWithoutReport) {
  // Answers come from the file's table: the lower-case qq1 matches QQ after upper-casing, and the
  // built-in prefix FG is unknown.
  m_env.Set("TARNWICK_DEVICES_TABLE", m_dir.Write("t.json", R"({"version":"file",
      "batfacotry":[{"Cn":"某","En":"Maker","Prefix":"QQ"}],"devices":[{"ProductType":"iPhone9,1"}]})"));
  int reports = 0;
  devtable::LoadAtStartup([&](const std::string&, const base::Error&) { ++reports; });
  EXPECT_EQ(reports, 0);
  ASSERT_NE(devtable::Current(), nullptr);
  EXPECT_EQ(devtable::Current()->Version, "file");
  EXPECT_EQ(devtable::BatteryMaker("qq1", "en"), "Maker");
  EXPECT_EQ(devtable::BatteryMaker("FG1", "en"), std::nullopt);  // not the built-in table
}

TEST_F(Startup, NoFileUsesTheBuiltInTableSilently) {
  // With the variable cleared and nothing under HOME or the working directory, no file is found,
  // and that alone is not reported.
  m_env.Set("TARNWICK_DEVICES_TABLE", std::nullopt);
  int reports = 0;
  devtable::LoadAtStartup([&](const std::string&, const base::Error&) { ++reports; });
  EXPECT_EQ(reports, 0);
  ASSERT_NE(devtable::Current(), nullptr);
  EXPECT_EQ(devtable::Current()->Version, devtable::Builtin().Version);
}

}  // namespace
