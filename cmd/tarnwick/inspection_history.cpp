/*
 * Takes one command-line inspection through the history. Compare runs after the report is made and
 * adds the comparison with the device's previous inspection. Record runs after the report is
 * written and stores a live one. Both reach the store through store(), which opens it once for
 * both. Record reuses the record that Compare built, and a failure in either is only a warning on
 * standard error.
 */
#include "inspection_history.h"

#include <charconv>

#include "history/from_report.h"
#include "history/front_end.h"
#include "history/since_last.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "output.h"

namespace cli {

// A failed open is kept in m_openError and returned on every later call, so Compare and Record
// never try to open the store twice.
base::Result<history::Store*> InspectionHistory::store() {
  if (m_store) return m_store.get();
  if (m_openError) return *m_openError;
  auto opened = history::Store::Open(m_o.historyLocation);
  if (!opened.ok()) {
    m_openError = opened.error();
    return opened.error();
  }
  m_store = std::move(*opened);
  return m_store.get();
}

// The inspection the report is of: the live one as it will be recorded, or
// the recorded one made again.
base::Result<history::Inspection> InspectionHistory::inspectionOf(const inspect::Report& report,
                                                                 const inspect::RawData& raw) {
  if (live()) return history::RecordHere(report, raw);
  // The number was read and found when the report's capture was loaded.
  int64_t id = 0;
  // from_chars leaves id at 0 when nothing parses.
  std::from_chars(m_o.inspection.data(), m_o.inspection.data() + m_o.inspection.size(), id);
  history::Store* s = TRY(store());
  return s->Load(id);
}

void InspectionHistory::Compare(inspect::Report& report, const inspect::RawData& raw) {
  // A -load capture and a live run with record off return here, so neither opens the store.
  if (!m_o.loadPath.empty() || (live() && !m_o.record)) return;
  const auto compare = [&]() -> base::Status {
    history::Store* s = TRY(store());
    history::Inspection now = TRY(inspectionOf(report, raw));
    const std::optional<history::Inspection> before = TRY(s->Previous(now));
    if (before) history::AddSinceLast(report, now, *before);
    // Only a live inspection's record is kept, for Record to store once the report has been
    // written.
    if (live()) m_now = std::move(now);
    return base::Ok();
  };
  if (auto compared = compare(); !compared.ok()) {
    const std::string error = history::ErrorLine(m_o.historyLocation, compared.error());
    PrintErr(inspect::TerminalSafe(locales::Format(m_o.lang, "sinceLastUnread", {{"error", error}})) + "\n");
  }
}

void InspectionHistory::Record(const inspect::Report& report, const inspect::RawData& raw) {
  if (!live() || !m_o.record) return;
  const auto warn = [&](const base::Error& err) {
    const std::string line = history::ErrorLine(m_o.historyLocation, err);
    PrintErr(inspect::TerminalSafe(locales::Format(m_o.lang, "historyNotRecorded", {{"error", line}})) + "\n");
  };
  // When Compare built the record, it takes the final report's verdict here. Otherwise Compare
  // returned early or failed before building it, and it is built now.
  if (m_now) {
    history::TakeVerdict(*m_now, report);
  } else {
    auto made = history::RecordHere(report, raw);
    if (!made.ok()) return warn(made.error());
    m_now = std::move(*made);
  }
  // After a failed open in Compare, this returns the kept error without a second connection
  // attempt.
  auto s = store();
  if (!s.ok()) return warn(s.error());
  auto recorded = (*s)->Record(*m_now);
  if (!recorded.ok()) return warn(recorded.error());
  const history::Location& where = (*s)->Where();
  if (where.Kind == history::LocationKind::Server) {
    const std::string line = locales::Format(m_o.lang, "historyRecordedOnServer", {{"store", where.Text()}});
    PrintErr(inspect::TerminalSafe("· " + line) + "\n");
  }
}

}  // namespace cli
