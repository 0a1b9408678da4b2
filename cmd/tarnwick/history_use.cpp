#include "history_use.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

#include "base/version.h"
#include "history/from_report.h"
#include "history/store.h"
#include "inspect/checks/battery.h"
#include "inspect/checks/identity.h"
#include "inspect/text/terminal_text.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"
#include "output.h"

namespace cli {

std::string HistoryErrorText(const std::string& location, const base::Error& err) {
  std::string text;
  for (const char c : history::Redact(err.Text(), history::SecretsOf(location))) {
    const bool space = c == '\n' || c == '\t' || c == '\r';
    if (!space) text += c;
    else if (!text.empty() && text.back() != ' ') text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

base::Error unreadable(const std::string& lang, const std::string& location, const base::Error& err) {
  return base::Error::WithCauses(locales::Format(lang, "historyUnreadable", {{"error", HistoryErrorText(location, err)}}),
                                 {err});
}

base::Result<std::unique_ptr<history::Store>> open(const std::string& lang, const std::string& location) {
  auto store = history::Store::Open(location);
  if (!store.ok()) return unreadable(lang, location, store.error());
  return store;
}

std::string verdictText(const std::string& lang, const std::string& code) {
  if (code == "problems") return locales::Format(lang, "verdictFail");
  if (code == "attention") return locales::Format(lang, "verdictWarn");
  if (code == "clean") return locales::Format(lang, "verdictPass");
  if (code == "incomplete") return locales::Format(lang, "verdictUnknown");
  return code;  // a code of a newer version of the program
}

std::string batteryText(const std::string& lang, const history::Listing& l) {
  // Rounded as the report shows it (whole, or tenths just below the
  // threshold of a worn battery).
  inspect::Battery battery;
  battery.HealthPercent = l.BatteryHealth.value_or(0);
  std::string health = battery.HealthText(lang);
  if (health.empty()) health = "–";
  const std::string cycles =
      l.BatteryCycles ? locales::Format(lang, "valueCycles", {{"count", *l.BatteryCycles}}) : "–";
  return locales::Format(lang, "historyBattery", {{"health", health}, {"cycles", cycles}});
}

// Every field but the number and the time comes from a device or from
// another station sharing the store, so it is shown escaped.
std::string listingLine(const std::string& lang, const history::Listing& l) {
  const std::string model = inspect::LookupModel(l.ProductType, lang).first.Name;
  return inspect::TerminalSafe(fmt::format("{:>6}  {}  {}  {}  iOS {}  {}  {}", l.ID, inspect::LocalDateTime(l.Time),
                                           l.Station, model.empty() ? l.ProductType : model, l.IOSVersion,
                                           verdictText(lang, l.Verdict), batteryText(lang, l))) +
         "\n";
}

}  // namespace

std::string HistoryLocation(const std::string& flag) {
  if (!flag.empty()) return flag;
  const char* env = std::getenv("TARNWICK_HISTORY_DB");
  return env != nullptr ? env : "";
}

void RecordInspection(const std::string& lang, const std::string& location, const inspect::Report& report,
                      const inspect::RawData& raw) {
  const auto warn = [&](const base::Error& err) {
    PrintErr(inspect::TerminalSafe(locales::Format(lang, "historyNotRecorded", {{"error", HistoryErrorText(location, err)}})) +
             "\n");
  };
  auto record = history::FromReport(report, raw);
  if (!record.ok()) return warn(record.error());
  record->Station = history::LocalStation();
  record->ProgramVersion = base::kVersion;
  auto store = history::Store::Open(location);
  if (!store.ok()) return warn(store.error());
  auto recorded = (*store)->Record(*record);
  if (!recorded.ok()) return warn(recorded.error());
  const history::Location& where = (*store)->Where();
  if (where.Kind == history::LocationKind::Server) {
    PrintErr(inspect::TerminalSafe("· " + locales::Format(lang, "historyRecordedOnServer", {{"store", where.Text()}})) +
             "\n");
  }
}

base::Status ListInspections(const std::string& lang, const std::string& location, const std::string& key) {
  auto store = TRY(open(lang, location));
  auto listings = store->Find(key);
  if (!listings.ok()) return unreadable(lang, location, listings.error());
  if (listings->empty()) {
    PrintErr(inspect::TerminalSafe(locales::Format(lang, "historyNoneFound", {{"key", key}})) + "\n");
    return base::Ok();
  }
  std::string out;
  for (const history::Listing& l : *listings) out += listingLine(lang, l);
  return WriteStdout(out);
}

base::Result<RecordedCapture> LoadInspection(const std::string& lang, const std::string& location,
                                             const std::string& number) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
  if (ec != std::errc() || end != number.data() + number.size() || id <= 0) {
    return base::Error(locales::Format(lang, "historyNoInspection", {{"number", number}}));
  }
  auto store = TRY(open(lang, location));
  auto inspection = store->Load(id);
  if (!inspection.ok()) {
    if (base::Is(inspection.error(), history::ErrNoInspection)) {
      return base::Error::WithCauses(locales::Format(lang, "historyNoInspection", {{"number", number}}),
                                     {inspection.error()});
    }
    return unreadable(lang, location, inspection.error());
  }
  auto capture = inspect::DecodeCapture(inspection->Capture);
  if (!capture.ok()) return unreadable(lang, location, capture.error());
  return RecordedCapture{std::move(*capture), store->Where().Text() + "#" + std::to_string(id)};
}

}  // namespace cli
