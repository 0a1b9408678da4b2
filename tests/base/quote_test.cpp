#include "base/quote.h"

#include <gtest/gtest.h>

TEST(Quote, MatchesGoQuoting) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"abc", "\"abc\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\n", "\"tab\\there\\n\""},
      {std::string("\x01\x7f", 2), "\"\\x01\\x7f\""},
      {"Anna’s iPhone", "\"Anna’s iPhone\""},
      {"\xff" "a", "\"\\xffa\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::Quote(c.in), c.want) << c.in;
}
