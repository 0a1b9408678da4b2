// When the device was made, and which parts were made after it.
#include "inspect/checks/analysis.h"

namespace inspect {

std::string analysis::made() const {
  std::optional<SerialDate> date = DecodeSerial(v.str("SerialNumber"), known ? model.Year : 0, now);
  return date ? date->Text(lang) : std::string();
}

std::optional<Time> analysis::deviceMade() const {
  // An ambiguous decade cannot date anything against the parts.
  if (!mfg || mfg->Ambiguous) return std::nullopt;
  return isoDate(mfg->Year, mfg->Week, 7);
}

std::pair<std::vector<newerPart>, int> analysis::partsNewer(const std::map<std::string, std::string>& parts) const {
  std::optional<Time> device = deviceMade();
  if (!device) return {};
  std::vector<newerPart> newer;
  int dated = 0;
  // The map is ordered by label byte-wise, which is the order wanted.
  for (const auto& [label, serial] : parts) {
    std::optional<Time> date = PartDate(serial, now, device);
    if (!date) continue;
    ++dated;
    if (*date > *device) newer.push_back(newerPart{.name = label, .serial = serial, .made = *date});
  }
  return {std::move(newer), dated};
}

}  // namespace inspect
