// Placeholder bodies until the identity checks land.
#include "inspect/analysis.h"

namespace inspect {
std::pair<Model, bool> LookupModel(std::string_view, std::string_view) { return {Model{}, false}; }
std::optional<std::string> RegionName(std::string_view, std::string_view) { return std::nullopt; }
UnitKind UnitKindOf(std::string_view, std::string_view) { return {}; }
void analysis::basics() {}
void analysis::identity() {}
void analysis::addresses() {}
}  // namespace inspect
