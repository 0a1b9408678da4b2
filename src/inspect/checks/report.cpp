/*
 * Turns a Report's checks into summaries: the worst status per category, an ordered list of
 * issues, an overall verdict and a stable verdict code. Categories(Lang) gives the display order
 * that CategoryStatuses and Issues both follow. Checks carry localised category names, so matching
 * only works when Lang is the language the checks were built in; otherwise every category reads
 * unknown and issues lose their category order. KeyedCheck builds on MakeCheck and also keeps the
 * untranslated keys.
 */
#include "inspect/checks/report.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>

#include "locales/format.h"

namespace inspect {

// This order sets both the CategoryStatuses list and the sort order of Issues.
std::vector<std::string> Categories(std::string_view lang) {
  std::vector<std::string> names;
  for (const char* key : {"categorySecurity", "categoryParts", "categoryBasic", "categoryIdentity", "categoryCellular",
                          "categoryBattery"}) {
    names.push_back(locales::Format(lang, key));
  }
  return names;
}

Check MakeCheck(std::string category, std::string title, Status status, std::string value, std::string detail) {
  Check c;
  c.Category = std::move(category);
  c.Title = std::move(title);
  c.Value = std::move(value);
  c.Status = status;
  c.Detail = std::move(detail);
  return c;
}

Check KeyedCheck(std::string_view lang, std::string_view categoryKey, std::string_view titleKey, Status status,
                 std::string value, std::string detail) {
  Check c = MakeCheck(locales::Format(lang, categoryKey), locales::Format(lang, titleKey), status, std::move(value),
                      std::move(detail));
  c.CategoryKey = categoryKey;
  c.TitleKey = titleKey;
  return c;
}

// For a check with no Problem and no Value, its status label is used, e.g. "{title}: {status}".
std::string IssueText(const Check& check, std::string_view lang) {
  const std::string& finding = check.Finding();
  return locales::Format(lang, "labelValue",
                         {{"label", check.Title}, {"value", finding.empty() ? StatusLabel(check.Status, lang) : finding}});
}

// Rounds up to the next listed size: 127,968,497,664 bytes is 127.97 GB, which gives "128 GB";
// 1.5e12 gives "2 TB"; zero gives "8 GB". Anything above 2048 GB prints the rounded GB figure.
std::string NominalCapacity(int64_t bytes) {
  double gb = static_cast<double>(bytes) / 1e9;
  for (int size : {8, 16, 32, 64, 128, 256, 512, 1024, 2048}) {
    if (size >= gb) return size < 1024 ? fmt::format("{} GB", size) : fmt::format("{} TB", size / 1024);
  }
  return fmt::format("{:.0f} GB", gb);
}

std::vector<CategoryStatus> Report::CategoryStatuses() const {
  std::map<std::string, inspect::Status, std::less<>> worst;
  for (const Check& check : Checks) {
    // The first check of a category seeds its status, and each later one is folded in with Worse.
    auto [it, first] = worst.try_emplace(check.Category, check.Status);
    if (!first) it->second = Worse(it->second, check.Status);
  }
  std::vector<CategoryStatus> statuses;
  // Checks whose category is not among the six, such as "Other", are counted in worst but never
  // reported.
  for (const std::string& name : Categories(Lang)) {
    auto it = worst.find(name);
    statuses.push_back({name, it == worst.end() ? inspect::Status::Unknown : it->second});
  }
  return statuses;
}

std::vector<Check> Report::Issues() const {
  std::vector<std::string> order = Categories(Lang);
  // A category not in order gets order.size(), so such checks sort after all known ones.
  auto position = [&](const Check& c) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), c.Category) - order.begin());
  };
  std::vector<Check> issues;
  for (inspect::Status wanted : {inspect::Status::Fail, inspect::Status::Warn}) {
    std::vector<Check> some;
    std::copy_if(Checks.begin(), Checks.end(), std::back_inserter(some),
                 [&](const Check& c) { return c.Status == wanted; });
    // The stable sort keeps report order within one category.
    std::stable_sort(some.begin(), some.end(),
                     [&](const Check& a, const Check& b) { return position(a) < position(b); });
    issues.insert(issues.end(), some.begin(), some.end());
  }
  return issues;
}

std::pair<std::string, Status> Report::Verdict() const {
  auto count = [&](inspect::Status s) {
    return std::count_if(Checks.begin(), Checks.end(), [&](const Check& c) { return c.Status == s; });
  };
  if (count(inspect::Status::Fail) > 0) return {locales::Format(Lang, "verdictFail"), inspect::Status::Fail};
  if (count(inspect::Status::Warn) > 0) return {locales::Format(Lang, "verdictWarn"), inspect::Status::Warn};
  // When nothing fails or warns, any check with SeverityRank 2 makes the verdict incomplete, and
  // that verdict carries Info status.
  bool anyUnknown = std::any_of(Checks.begin(), Checks.end(), [](const Check& c) { return SeverityRank(c.Status) == 2; });
  if (!anyUnknown) return {locales::Format(Lang, "verdictPass"), inspect::Status::Pass};
  return {locales::Format(Lang, "verdictUnknown"), inspect::Status::Info};
}

std::string Report::VerdictCode() const {
  switch (Verdict().second) {
    case inspect::Status::Fail: return "problems";
    case inspect::Status::Warn: return "attention";
    case inspect::Status::Pass: return "clean";
    // Info, the status of an incomplete verdict, lands here.
    default: return "incomplete";
  }
}

std::vector<std::string> Report::IssueTexts() const {
  std::vector<std::string> texts;
  for (const Check& c : Issues()) texts.push_back(IssueText(c, Lang));
  return texts;
}

}  // namespace inspect
