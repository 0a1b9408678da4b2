#include "inspect/collect/raw_data.h"

namespace inspect {

namespace {

// Each read of a collection sets fields of its own; a field part did not
// set leaves the one in raw alone.
template <typename T>
void take(std::optional<T>& into, std::optional<T>& from) {
  if (from) into = std::move(from);
}

template <typename Map>
void takeEntries(Map& into, Map& from) {
  for (auto& [key, value] : from) into.insert_or_assign(key, std::move(value));
}

}  // namespace

// A new field must be merged here too, as the capture must save it.
static_assert(sizeof(RawData) == 952, "RawData changed: merge the new field in absorb (and save it in the capture)");

void RawData::absorb(RawData&& part) {
  if (!part.UDID.empty()) UDID = std::move(part.UDID);
  takeEntries(Root, part.Root);
  takeEntries(Domains, part.Domains);
  take(BatteryReg, part.BatteryReg);
  take(PlatformReg, part.PlatformReg);
  take(Gestalt, part.Gestalt);
  take(GestaltErr, part.GestaltErr);
  take(SysCfg, part.SysCfg);
  take(SysCfgErr, part.SysCfgErr);
  take(DiagAll, part.DiagAll);
  takeEntries(Parts, part.Parts);
  PartsFailed.merge(part.PartsFailed);
  if (!part.Apps.empty()) Apps = std::move(part.Apps);
  take(AppsErr, part.AppsErr);
  take(AFC2, part.AFC2);
  take(AFC2Err, part.AFC2Err);
  take(MC, part.MC);
  take(MCErr, part.MCErr);
  take(Analytics, part.Analytics);
  take(AnalyticsScan, part.AnalyticsScan);
  take(AnalyticsErr, part.AnalyticsErr);
  Errors.insert(Errors.end(), std::make_move_iterator(part.Errors.begin()), std::make_move_iterator(part.Errors.end()));
}

void RawData::fail(Step step, const std::optional<base::Error>& err) {
  if (err) Errors.push_back(MakeStepError(step, {}, *err));
}

}  // namespace inspect
