// The history as one inspection on the command line uses it: the report
// compared with the device's previous inspection, and a live inspection
// recorded, through one store opened at most once. A server that cannot be
// reached then costs one connection attempt, not one per use.
#pragma once

#include <memory>
#include <optional>

#include "history/inspection.h"
#include "history/store.h"
#include "inspect/checks/report.h"
#include "inspect/collect/raw_data.h"
#include "inspection.h"

namespace cli {

class InspectionHistory {
 public:
  explicit InspectionHistory(const InspectOptions& o) : m_o(o) {}

  // Adds to report the comparison with the device's previous inspection
  // (history::AddSinceLast), when there is one: for a live inspection the
  // newest recorded before it, for a recorded inspection made again
  // (-inspection N) the one recorded before N. A report of a saved capture
  // (-load) is not compared, nor one made with -no-history, which leaves
  // the history alone. When the history cannot be read the report goes out
  // without the comparison, and one warning on standard error says why.
  void Compare(inspect::Report& report, const inspect::RawData& raw);

  // Records a live inspection (not with -no-history) with the report as
  // shown, comparison included. The report has been printed by then and
  // stays the result: when the store cannot be opened or written, a
  // warning on standard error says that the inspection was not recorded
  // and why. A store on a server is named once it has the inspection,
  // since the inspection left this computer.
  void Record(const inspect::Report& report, const inspect::RawData& raw);

 private:
  bool live() const { return m_o.loadPath.empty() && m_o.inspection.empty(); }
  // The store, opened on first use; an error, kept, when it did not open.
  base::Result<history::Store*> store();
  base::Result<history::Inspection> inspectionOf(const inspect::Report& report, const inspect::RawData& raw);

  const InspectOptions& m_o;
  std::unique_ptr<history::Store> m_store;
  std::optional<base::Error> m_openError;
  // A live inspection's record, made for the comparison and recorded after.
  std::optional<history::Inspection> m_now;
};

}  // namespace cli
