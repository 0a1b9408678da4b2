// Time budgets cap the deadlines set within them, nest with the earlier end
// winning, and leave no trace once they end.
#include "base/time_budget.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/stream.h"

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(TimeBudget, CapsDeadlinesAndNests) {
  EXPECT_FALSE(BudgetEnd().has_value());
  EXPECT_FALSE(BudgetSpent());
  {
    TimeBudget outer(10s);
    const Clock::time_point outerEnd = *BudgetEnd();
    EXPECT_EQ(*After(60s), outerEnd) << "a request's own deadline ends with the budget";
    EXPECT_LT(*After(1s), outerEnd) << "a nearer deadline stays";
    {
      TimeBudget inner(3600s);
      EXPECT_EQ(*BudgetEnd(), outerEnd) << "an inner budget cannot outlast the outer one";
    }
    {
      TimeBudget inner(0ms);
      EXPECT_TRUE(inner.Spent());
      EXPECT_TRUE(BudgetSpent());
      EXPECT_LE(*After(60s), Clock::now()) << "once spent, every request ends at once";
    }
    EXPECT_EQ(*BudgetEnd(), outerEnd);
    EXPECT_FALSE(BudgetSpent());
  }
  EXPECT_FALSE(BudgetEnd().has_value());
}

TEST(TimeBudget, BelongsToItsThread) {
  TimeBudget budget(1s);
  bool seen = true;
  std::thread([&] { seen = BudgetEnd().has_value(); }).join();
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace base
