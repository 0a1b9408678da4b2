#include "locales/join.h"

#include <gtest/gtest.h>

namespace locales {
namespace {

// A join that shows the folding order: (a+b)+c.
std::string bracket(std::string_view first, std::string_view next) {
  return "(" + std::string(first) + "+" + std::string(next) + ")";
}

TEST(Fold, SkipsEmptyTextsAndFoldsFromTheLeft) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"", ""}, ""},
      {{"A"}, "A"},
      {{"", "A", ""}, "A"},
      {{"A", "B"}, "(A+B)"},
      {{"", "A", "", "B"}, "(A+B)"},
      {{"A", "B", "C"}, "((A+B)+C)"},
  };
  for (const auto& [texts, expected] : cases) {
    EXPECT_EQ(Fold(bracket, texts), expected);
  }
}

TEST(Fold, LeavesASingleTextUntouched) {
  int calls = 0;
  auto counting = [&](std::string_view a, std::string_view b) {
    ++calls;
    return std::string(a) + std::string(b);
  };
  EXPECT_EQ(Fold(counting, {"", "only"}), "only");
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace locales
