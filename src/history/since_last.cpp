#include "history/since_last.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/checks/parts.h"
#include "inspect/checks/view.h"
#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace history {
namespace {

using inspect::Check;
using inspect::Status;

// The battery's serial is compared with the battery's own record, which
// also knows its cycle count.
constexpr std::string_view kBatteryPart = "partBattery";

// The recorded checks that say whether Activation Lock, supervision and
// remote management are on: a check that passed (off) before and warns or
// fails now was turned on in between.
constexpr std::string_view kLockChecks[] = {"checkFindMy", "checkSupervision", "checkMDM"};

// What the comparison finds, in the report's language: its checks, and the
// earlier serial numbers they show.
class comparison {
 public:
  comparison(std::string_view lang, const Inspection& now, const Inspection& before)
      : m_lang(lang), m(locales::In(lang)), m_now(now), m_before(before) {}

  std::vector<Check> Checks() {
    parts();
    battery();
    locks();
    iosVersion();
    name();
    if (m_checks.empty()) {
      add("categoryBasic", "checkSinceLast", Status::Pass, m.Format("sinceLastNoChange"),
          m.Format("sinceLastNoChangeDetail"));
    }
    return std::move(m_checks);
  }
  std::vector<std::string> Serials() { return std::move(m_serials); }

 private:
  void add(std::string_view category, std::string_view title, Status status, std::string value,
           std::string detail = {}) {
    m_checks.push_back(inspect::KeyedCheck(m_lang, category, title, status, std::move(value), std::move(detail)));
  }

  // Parts that both inspections read and that report another serial now.
  // A part read only once says nothing: a read can fail.
  void parts() {
    std::vector<std::string> changes;
    for (const auto& [key, serial] : m_now.Parts) {
      if (key == kBatteryPart) continue;
      auto earlier = m_before.Parts.find(key);
      if (earlier == m_before.Parts.end() || !differ(earlier->second, serial)) continue;
      changes.push_back(m.Format("sinceLastChange", {{"label", inspect::partLabel(m_lang, key)},
                                                     {"before", earlier->second},
                                                     {"now", serial}}));
      m_serials.insert(m_serials.end(), {earlier->second, serial});
    }
    if (changes.empty()) return;
    add("categoryParts", "checkPartsSinceLast", Status::Warn,
        m.Format("sinceLastPartsChanged", {{"count", static_cast<int64_t>(changes.size())}}),
        m.JoinSentences(m.JoinClauses(changes), m.Format("sinceLastPartsDetail")));
  }

  // Another serial is another battery; the same battery (or one whose
  // serial was not read) with fewer cycles had its count reset, or is
  // another one that hides its serial.
  void battery() {
    const BatteryRecord& now = m_now.Battery;
    const BatteryRecord& before = m_before.Battery;
    constexpr std::string_view title = "checkBatterySinceLast";
    if (differ(before.Serial, now.Serial)) {
      m_serials.insert(m_serials.end(), {before.Serial, now.Serial});
      add("categoryBattery", title, Status::Warn, m.Format("sinceLastBatterySwapped"),
          m.Format("sinceLastBatterySwappedDetail", {{"before", before.Serial}, {"now", now.Serial}}));
    } else if (before.Cycles && now.Cycles && *now.Cycles < *before.Cycles) {
      add("categoryBattery", title, Status::Warn, m.Format("sinceLastCyclesLower"),
          m.Format("sinceLastCyclesLowerDetail", {{"before", *before.Cycles}, {"now", *now.Cycles}}));
    }
  }

  void locks() {
    std::vector<std::string> turnedOn;
    for (std::string_view key : kLockChecks) {
      const CheckRecord* before = security(m_before, key);
      const CheckRecord* now = security(m_now, key);
      if (before == nullptr || now == nullptr || before->Status != Status::Pass) continue;
      if (now->Status == Status::Warn || now->Status == Status::Fail) turnedOn.push_back(m.Format(key));
    }
    if (turnedOn.empty()) return;
    add("categorySecurity", "checkSecuritySinceLast", Status::Warn,
        m.Format("sinceLastTurnedOn", {{"items", m.JoinEnumeration(turnedOn)}}), m.Format("sinceLastTurnedOnDetail"));
  }

  void iosVersion() {
    const std::string& before = m_before.Device.IOSVersion;
    const std::string& now = m_now.Device.IOSVersion;
    std::optional<std::vector<int>> a = versionParts(before);
    std::optional<std::vector<int>> b = versionParts(now);
    if (!a || !b || *a == *b) return;
    const locales::Args args{{"before", before}, {"now", now}};
    if (*b < *a) {
      add("categoryBasic", "checkIOSSinceLast", Status::Warn, m.Format("sinceLastIOSOlder", args),
          m.Format("sinceLastIOSOlderDetail"));
    } else {
      add("categoryBasic", "checkIOSSinceLast", Status::Info, m.Format("sinceLastIOSUpdated", args));
    }
  }

  void name() {
    const std::string& before = m_before.Device.Name;
    if (before.empty() || m_now.Device.Name.empty() || before == m_now.Device.Name) return;
    add("categoryBasic", "checkNameSinceLast", Status::Info, m.Format("sinceLastRenamed"),
        m.Format("sinceLastRenamedDetail", {{"before", before}}));
  }

  // Two serials that were both read and are not the same (serials are
  // compared without regard to case, as the factory comparison does).
  static bool differ(std::string_view before, std::string_view now) {
    return !before.empty() && !now.empty() && !inspect::EqualFold(before, now);
  }

  static const CheckRecord* security(const Inspection& in, std::string_view title) {
    auto found = std::find_if(in.Checks.begin(), in.Checks.end(), [&](const CheckRecord& c) {
      return c.Category == "categorySecurity" && c.Title == title;
    });
    return found == in.Checks.end() ? nullptr : &*found;
  }

  // "18.3.1" as {18, 3, 1}, with missing parts as 0 so that "18.3" equals
  // "18.3.0"; none when it is not such a version.
  static std::optional<std::vector<int>> versionParts(std::string_view version) {
    std::vector<int> parts;
    while (!version.empty()) {
      int n = 0;
      auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), n);
      if (ec != std::errc() || n < 0) return std::nullopt;
      parts.push_back(n);
      version.remove_prefix(static_cast<size_t>(end - version.data()));
      if (version.empty()) break;
      if (version.front() != '.' || version.size() == 1) return std::nullopt;
      version.remove_prefix(1);
    }
    if (parts.empty()) return std::nullopt;
    parts.resize(std::max<size_t>(parts.size(), 3), 0);
    return parts;
  }

  std::string_view m_lang;
  locales::Messages m;
  const Inspection& m_now;
  const Inspection& m_before;
  std::vector<Check> m_checks;
  std::vector<std::string> m_serials;
};

// Each check joins the checks of its category, after the last of them, so
// that the report's lists keep a category together; one of a category the
// report has no check in goes at the end.
void insertByCategory(std::vector<Check>& checks, Check check) {
  auto last = std::find_if(checks.rbegin(), checks.rend(),
                           [&](const Check& c) { return c.CategoryKey == check.CategoryKey; });
  if (last == checks.rend()) checks.push_back(std::move(check));
  else checks.insert(last.base(), std::move(check));
}

inspect::Section section(std::string_view lang, const Inspection& before, const std::vector<Check>& found) {
  const locales::Messages m = locales::In(lang);
  inspect::Section s;
  s.Title = m.Format("sectionSinceLast");
  s.Note = m.Format("sinceLastNote");
  s.Fields.push_back({m.Format("fieldLastInspected"), inspect::LocalDateTime(before.Time)});
  if (!before.Station.empty()) s.Fields.push_back({m.Format("fieldStation"), before.Station});
  if (before.ID > 0) s.Fields.push_back({m.Format("fieldInspectionNumber"), std::to_string(before.ID)});
  for (const Check& c : found) s.Fields.push_back({c.Title, c.Value});
  return s;
}

}  // namespace

void AddSinceLast(inspect::Report& report, const Inspection& now, const Inspection& before) {
  comparison compared(report.Lang, now, before);
  std::vector<Check> found = compared.Checks();
  // The section comes first among the sections: it is what a returned
  // phone is checked for.
  report.Sections.insert(report.Sections.begin(), section(report.Lang, before, found));
  for (Check& c : found) insertByCategory(report.Checks, std::move(c));
  report.Previous = inspect::PreviousInspection{before.ID, before.Time, before.Station, compared.Serials()};
}

}  // namespace history
