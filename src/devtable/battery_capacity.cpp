// The figures and their sources (teardowns, regulatory filings reported by
// news sites, Apple's EU energy labels) are listed in docs/battery-capacities.md.
#include "devtable/battery_capacity.h"

#include <algorithm>
#include <array>

namespace devtable {
namespace {

struct genuineCell {
  std::string_view productType;
  std::array<int, 2> mAh;  // a second figure of 0: only one is known
};

constexpr genuineCell kCells[] = {
    {"iPhone8,1", {1715, 0}},  // iPhone 6s
    {"iPhone8,2", {2750, 2915}},  // iPhone 6s Plus
    {"iPhone8,4", {1624, 0}},  // iPhone SE (1st gen)
    {"iPhone9,1", {1960, 0}},  // iPhone 7
    {"iPhone9,3", {1960, 0}},  // iPhone 7
    {"iPhone9,2", {2900, 0}},  // iPhone 7 Plus
    {"iPhone9,4", {2900, 0}},  // iPhone 7 Plus
    {"iPhone10,1", {1821, 0}},  // iPhone 8
    {"iPhone10,4", {1821, 0}},  // iPhone 8
    {"iPhone10,2", {2691, 0}},  // iPhone 8 Plus
    {"iPhone10,5", {2691, 0}},  // iPhone 8 Plus
    {"iPhone10,3", {2716, 0}},  // iPhone X
    {"iPhone10,6", {2716, 0}},  // iPhone X
    {"iPhone11,2", {2658, 2659}},  // iPhone XS
    {"iPhone11,4", {3174, 3179}},  // iPhone XS Max
    {"iPhone11,6", {3174, 3179}},  // iPhone XS Max
    {"iPhone11,8", {2942, 0}},  // iPhone XR
    {"iPhone12,1", {3110, 0}},  // iPhone 11
    {"iPhone12,3", {3046, 0}},  // iPhone 11 Pro
    {"iPhone12,5", {3969, 0}},  // iPhone 11 Pro Max
    {"iPhone12,8", {1821, 0}},  // iPhone SE (2nd gen)
    {"iPhone13,1", {2227, 0}},  // iPhone 12 mini
    {"iPhone13,2", {2815, 0}},  // iPhone 12
    {"iPhone13,3", {2815, 0}},  // iPhone 12 Pro
    {"iPhone13,4", {3687, 3678}},  // iPhone 12 Pro Max
    {"iPhone14,4", {2406, 0}},  // iPhone 13 mini
    {"iPhone14,5", {3227, 0}},  // iPhone 13
    {"iPhone14,2", {3095, 0}},  // iPhone 13 Pro
    {"iPhone14,3", {4352, 0}},  // iPhone 13 Pro Max
    {"iPhone14,6", {2018, 0}},  // iPhone SE (3rd gen)
    {"iPhone14,7", {3279, 0}},  // iPhone 14
    {"iPhone14,8", {4325, 0}},  // iPhone 14 Plus
    {"iPhone15,2", {3200, 0}},  // iPhone 14 Pro
    {"iPhone15,3", {4323, 0}},  // iPhone 14 Pro Max
    {"iPhone15,4", {3349, 0}},  // iPhone 15
    {"iPhone15,5", {4383, 0}},  // iPhone 15 Plus
    {"iPhone16,1", {3274, 0}},  // iPhone 15 Pro
    {"iPhone16,2", {4422, 4441}},  // iPhone 15 Pro Max
    {"iPhone17,3", {3561, 0}},  // iPhone 16
    {"iPhone17,4", {4674, 0}},  // iPhone 16 Plus
    {"iPhone17,1", {3582, 0}},  // iPhone 16 Pro
    {"iPhone17,2", {4685, 0}},  // iPhone 16 Pro Max
    {"iPhone17,5", {4005, 3961}},  // iPhone 16e
    {"iPhone18,3", {3692, 0}},  // iPhone 17
    {"iPhone18,4", {3149, 3036}},  // iPhone Air
    {"iPhone18,1", {4252, 3988}},  // iPhone 17 Pro
    {"iPhone18,2", {5088, 4823}},  // iPhone 17 Pro Max
};

}  // namespace

std::span<const int> GenuineCapacities(std::string_view productType) {
  const auto* found = std::find_if(std::begin(kCells), std::end(kCells),
                                   [&](const genuineCell& c) { return c.productType == productType; });
  if (found == std::end(kCells)) return {};
  const size_t count = found->mAh[1] == 0 ? 1 : 2;
  return std::span<const int>(found->mAh.data(), count);
}

}  // namespace devtable
