// The rated capacities of genuine iPhone batteries, as printed on the cell
// or in regulatory filings. A replacement cell that reports a design
// capacity far from these is not the model's genuine cell.
#pragma once

#include <span>
#include <string_view>

namespace devtable {

// The genuine design capacities of productType's battery in mAh: one
// figure, or two where genuine variants (or sources) differ. Empty for a
// product type without a known figure.
std::span<const int> GenuineCapacities(std::string_view productType);

}  // namespace devtable
