#include "since_last_use.h"

#include <charconv>
#include <optional>

#include "history/front_end.h"
#include "history/since_last.h"
#include "history/store.h"
#include "history_use.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "output.h"

namespace cli {
namespace {

// The inspection the report is of: the live one as it will be recorded, or
// the recorded one made again.
base::Result<history::Inspection> inspectionOf(const InspectOptions& o, history::Store& store,
                                               const inspect::Report& report, const inspect::RawData& raw) {
  if (o.inspection.empty()) return history::RecordHere(report, raw);
  // The number was read and found when the report's capture was loaded.
  int64_t id = 0;
  std::from_chars(o.inspection.data(), o.inspection.data() + o.inspection.size(), id);
  return store.Load(id);
}

base::Result<std::optional<history::Inspection>> previous(const InspectOptions& o, const inspect::Report& report,
                                                          const inspect::RawData& raw, history::Inspection& now) {
  auto store = TRY(history::Store::Open(o.historyLocation));
  now = TRY(inspectionOf(o, *store, report, raw));
  return store->Previous(now);
}

}  // namespace

void AddSinceLastInspection(const InspectOptions& o, inspect::Report& report, const inspect::RawData& raw) {
  const bool live = o.loadPath.empty() && o.inspection.empty();
  if (!o.loadPath.empty() || (live && !o.record)) return;
  history::Inspection now;
  auto before = previous(o, report, raw, now);
  if (!before.ok()) {
    const std::string error = HistoryErrorText(o.historyLocation, before.error());
    PrintErr(inspect::TerminalSafe(locales::Format(o.lang, "sinceLastUnread", {{"error", error}})) + "\n");
    return;
  }
  if (*before) history::AddSinceLast(report, now, **before);
}

}  // namespace cli
