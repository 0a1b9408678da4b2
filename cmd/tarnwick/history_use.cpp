/*
 * Connects the command line to the inspection history store. It resolves the store location, lists
 * the stored inspections for a key as one escaped line each, and loads one inspection by number
 * back into a capture. Store failures pass through unreadable(), which wraps them in a localized
 * message and keeps the original error as the cause.
 */
#include "history_use.h"

#include <fmt/format.h>

#include <charconv>

#include "history/front_end.h"
#include "history/store.h"
#include "inspect/checks/identity.h"
#include "inspect/text/terminal_text.h"
#include "inspect/text/time_text.h"
#include "locales/format.h"
#include "output.h"

namespace cli {

namespace {

base::Error unreadable(const std::string& lang, const std::string& location, const base::Error& err) {
  const std::string line = history::ErrorLine(location, err);
  return base::Error::WithCauses(locales::Format(lang, "historyUnreadable", {{"error", line}}), {err});
}

base::Result<std::unique_ptr<history::Store>> open(const std::string& lang, const std::string& location) {
  auto store = history::Store::Open(location);
  if (!store.ok()) return unreadable(lang, location, store.error());
  return store;
}

std::string batteryText(const std::string& lang, const history::Listing& l) {
  std::string health = history::HealthText(lang, l.BatteryHealth);
  // A dash stands in for a missing health text, and also for a missing cycle count below.
  if (health.empty()) health = "–";
  const std::string cycles =
      l.BatteryCycles ? locales::Format(lang, "valueCycles", {{"count", *l.BatteryCycles}}) : "–";
  return locales::Format(lang, "historyBattery", {{"health", health}, {"cycles", cycles}});
}

// Every field but the number and the time comes from a device or from
// another station sharing the store, so it is shown escaped.
std::string listingLine(const std::string& lang, const history::Listing& l) {
  // The localized model name is used when the lookup knows one; otherwise the line shows the raw
  // product type.
  const std::string model = inspect::LookupModel(l.ProductType, lang).first.Name;
  return inspect::TerminalSafe(fmt::format("{:>6}  {}  {}  {}  iOS {}  {}  {}", l.ID, inspect::LocalDateTime(l.Time),
                                           l.Station, model.empty() ? l.ProductType : model, l.IOSVersion,
                                           history::VerdictText(lang, l.Verdict), batteryText(lang, l))) +
         "\n";
}

}  // namespace

std::string HistoryLocation(const std::string& flag) { return history::ChosenLocation(flag); }

base::Status ListInspections(const std::string& lang, const std::string& location, const std::string& key) {
  auto store = TRY(open(lang, location));
  auto listings = store->Find(key);
  if (!listings.ok()) return unreadable(lang, location, listings.error());
  // An empty result is not an error: a message goes to standard error, nothing is written to
  // standard output, and the status is ok.
  if (listings->empty()) {
    PrintErr(inspect::TerminalSafe(locales::Format(lang, "historyNoneFound", {{"key", key}})) + "\n");
    return base::Ok();
  }
  std::string out;
  // All lines are collected into one string and written in a single call, whose status is
  // returned.
  for (const history::Listing& l : *listings) out += listingLine(lang, l);
  return WriteStdout(out);
}

base::Result<RecordedCapture> LoadInspection(const std::string& lang, const std::string& location,
                                             const std::string& number) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
  // Only a whole positive decimal number is accepted. "12" passes, while "12a", "0", "-3" and ""
  // all return the not-found message before the store is opened.
  if (ec != std::errc() || end != number.data() + number.size() || id <= 0) {
    return base::Error(locales::Format(lang, "historyNoInspection", {{"number", number}}));
  }
  auto store = TRY(open(lang, location));
  auto inspection = store->Load(id);
  if (!inspection.ok()) {
    // A missing number gets the same message as a malformed one; any other store error is reported
    // as an unreadable store.
    if (base::Is(inspection.error(), history::ErrNoInspection)) {
      return base::Error::WithCauses(locales::Format(lang, "historyNoInspection", {{"number", number}}),
                                     {inspection.error()});
    }
    return unreadable(lang, location, inspection.error());
  }
  auto capture = inspect::DecodeCapture(inspection->Capture);
  if (!capture.ok()) return unreadable(lang, location, capture.error());
  // The capture is labelled with the store's location, then "#" and the number, for example
  // "…#12".
  return RecordedCapture{std::move(*capture), store->Where().Text() + "#" + std::to_string(id)};
}

}  // namespace cli
