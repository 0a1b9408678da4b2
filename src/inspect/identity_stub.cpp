// Placeholder bodies until the identity checks land.
#include "inspect/analysis.h"

namespace inspect {
std::string SerialDate::Text(std::string_view) const { return {}; }
std::pair<Model, bool> LookupModel(std::string_view, std::string_view) { return {Model{}, false}; }
std::optional<std::string> RegionName(std::string_view, std::string_view) { return std::nullopt; }
UnitKind UnitKindOf(std::string_view, std::string_view) { return {}; }
std::optional<SerialDate> DecodeSerial(std::string_view, int, Time) { return std::nullopt; }
bool LuhnValid(std::string_view) { return false; }
Time isoDate(int, int, int) { return {}; }
std::optional<Time> PartDate(std::string_view, Time, std::optional<Time>) { return std::nullopt; }
void analysis::basics() {}
void analysis::identity() {}
void analysis::addresses() {}
std::string analysis::made() const { return {}; }
std::optional<Time> analysis::deviceMade() const { return std::nullopt; }
std::pair<std::vector<newerPart>, int> analysis::partsNewer(const std::map<std::string, std::string>&) const {
  return {};
}
}  // namespace inspect
