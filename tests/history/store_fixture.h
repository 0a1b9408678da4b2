// The store tests run against both backends: a SQLite file in a fresh
// folder, and a fresh database on this test binary's one throwaway
// PostgreSQL server (started on first use, stopped when the tests end).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/database.h"
#include "history/inspection.h"
#include "history/store.h"

namespace history::testing {

enum class Backend { SQLite, PostgreSQL };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

class StoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The store at m_location; fails the test when it does not open.
  std::unique_ptr<Store> Open();
  // The same database without the store, for looking at and spoiling rows.
  std::unique_ptr<Database> Raw();
  // The first column of the first row of a query without parameters.
  int64_t Count(Database& db, const std::string& sql);

  std::string m_folder;    // a fresh folder for this test
  std::string m_location;  // what Store::Open takes
};

// An inspection of a phone with these keys at this time, with a few
// checks of each status, a battery, parts and capture bytes.
Inspection Sample(const std::string& serial, int64_t seconds, const std::string& ecid = "1F5DACDCC99396");

}  // namespace history::testing
