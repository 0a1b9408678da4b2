#include "gui/history/history_work.h"

#include "history/front_end.h"
#include "history/from_report.h"
#include "history/since_last.h"
#include "history/store.h"

namespace gui {

RecordOutcome LookUpAndRecord(const std::string& location, const inspect::Report& report,
                              const inspect::RawData& raw) {
  RecordOutcome outcome;
  const auto fail = [&](const base::Error& err) {
    outcome.failure = history::ErrorLine(location, err);
    return outcome;
  };
  auto record = history::RecordHere(report, raw);
  if (!record.ok()) return fail(record.error());
  outcome.now = std::move(*record);
  auto store = history::Store::Open(location);
  if (!store.ok()) return fail(store.error());
  // A store that cannot find the previous one may still take the new one;
  // only the comparison is missing then.
  if (auto before = (*store)->Previous(*outcome.now); before.ok()) outcome.before = std::move(*before);
  if (outcome.before) {
    // Recorded as the report shows it, with the comparison's checks in its
    // verdict and counts, as the command line records it.
    inspect::Report compared = report;
    history::AddSinceLast(compared, *outcome.now, *outcome.before);
    history::TakeVerdict(*outcome.now, compared);
  }
  auto id = (*store)->Record(*outcome.now);
  if (!id.ok()) return fail(id.error());
  outcome.now->ID = *id;
  return outcome;
}

base::Result<std::vector<history::Listing>> ListInspections(const std::string& location, const std::string& key) {
  auto store = history::Store::Open(location);
  if (!store.ok()) return base::Error(history::ErrorLine(location, store.error()));
  auto listings = (*store)->Find(key);
  if (!listings.ok()) return base::Error(history::ErrorLine(location, listings.error()));
  return listings;
}

std::string HistoryKey(const inspect::RawData& raw) {
  const history::DeviceKeys keys = history::DeviceKeysOf(raw);
  return keys.ECID.empty() ? keys.Serial : keys.ECID;
}

}  // namespace gui
