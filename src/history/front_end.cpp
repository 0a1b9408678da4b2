/*
 * Shared helpers that front ends of the history use to choose a store, make a local record, report
 * errors as one line, and turn recorded verdict codes and battery health into words and statuses.
 */
#include "history/front_end.h"

#include <cstdlib>

#include "base/version.h"
#include "history/from_report.h"
#include "inspect/checks/battery.h"
#include "locales/format.h"

namespace history {

std::string ChosenLocation(std::string_view flag) {
  // A non-empty flag wins even when the environment variable is set.
  if (!flag.empty()) return std::string(flag);
  const char* env = std::getenv("TARNWICK_HISTORY_DB");
  // An unset variable gives an empty location, which LocationOf takes to mean the default file.
  return env != nullptr ? env : "";
}

base::Result<Location> LocationOf(std::string_view location) {
  if (IsServerURL(location)) return ServerLocation(location);
  Location where;
  where.Path = location.empty() ? TRY(DefaultFilePath()) : std::string(location);
  return where;
}

base::Result<Inspection> RecordHere(const inspect::Report& report, const inspect::RawData& raw) {
  Inspection record = TRY(FromReport(report, raw));
  record.Station = LocalStation();
  record.ProgramVersion = base::kVersion;
  return record;
}

std::string ErrorLine(std::string_view location, const base::Error& err) {
  std::string text;
  // Secrets are removed first. Newlines, tabs and carriage returns then become single spaces, with
  // none at the start, while ordinary spaces are kept. For example, "x:\n\tdetail\n" becomes "x:
  // detail".
  for (const char c : Redact(err.Text(), SecretsOf(location))) {
    const bool space = c == '\n' || c == '\t' || c == '\r';
    if (!space) text += c;
    else if (!text.empty() && text.back() != ' ') text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string VerdictText(const std::string& lang, const std::string& code) {
  if (code == "problems") return locales::Format(lang, "verdictFail");
  if (code == "attention") return locales::Format(lang, "verdictWarn");
  if (code == "clean") return locales::Format(lang, "verdictPass");
  if (code == "incomplete") return locales::Format(lang, "verdictUnknown");
  // An unrecognised code is shown as it is.
  return code;
}

inspect::Status VerdictStatus(const std::string& code) {
  if (code == "problems") return inspect::Status::Fail;
  if (code == "attention") return inspect::Status::Warn;
  if (code == "clean") return inspect::Status::Pass;
  return inspect::Status::Unknown;
}

std::string HealthText(const std::string& lang, const std::optional<double>& health) {
  if (!health) return {};
  // A battery holding only this health is formatted by the report's own code, so the rounding
  // matches the report.
  inspect::Battery battery;
  battery.HealthPercent = *health;
  return battery.HealthText(lang);
}

}  // namespace history
