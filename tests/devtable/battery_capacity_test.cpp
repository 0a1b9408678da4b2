// The genuine design capacities of iPhone batteries by product type.
#include <gtest/gtest.h>

#include <vector>

#include "devtable/battery_capacity.h"

namespace devtable {
namespace {

std::vector<int> capacities(std::string_view productType) {
  std::span<const int> found = GenuineCapacities(productType);
  return {found.begin(), found.end()};
}

TEST(GenuineCapacities, OneOrTwoFiguresPerProductTypeAndNoneUnknown) {
  EXPECT_EQ(capacities("iPhone10,1"), (std::vector<int>{1821}));  // iPhone 8, both product types
  EXPECT_EQ(capacities("iPhone10,4"), (std::vector<int>{1821}));
  EXPECT_EQ(capacities("iPhone12,1"), (std::vector<int>{3110}));
  EXPECT_EQ(capacities("iPhone8,2"), (std::vector<int>{2750, 2915}));  // two genuine variants
  EXPECT_EQ(capacities("iPhone18,2"), (std::vector<int>{5088, 4823}));
  EXPECT_TRUE(capacities("iPhone7,2").empty());  // no figure listed
  EXPECT_TRUE(capacities("iPad13,1").empty());
  EXPECT_TRUE(capacities("").empty());
}

}  // namespace
}  // namespace devtable
