// Every raw value read from the device, grouped by source, as text: the
// JSON report's "Raw" and the window's raw-data view.
#include <algorithm>
#include <fmt/format.h>

#include "inspect/checks/analysis.h"
#include "inspect/collect/error_text.h"
#include "inspect/report/format_value.h"
#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace inspect {
namespace {

// Prefix of every IORegistry group's source; the localized name follows it.
constexpr const char* kIORegistry = "IORegistry · ";

// An empty dictionary adds no group, so no heading appears without items; items keep the
// dictionary's iteration order and each value goes through FormatValue.
void addGroup(std::vector<RawGroup>& out, std::string source, const plistx::Dictionary& values) {
  if (values.empty()) return;
  RawGroup group{std::move(source), {}};
  group.Items.reserve(values.size());
  for (const auto& [key, value] : values) group.Items.push_back({key.str(), FormatValue(value)});
  out.push_back(std::move(group));
}

// An absent dictionary adds nothing, just like an empty one.
void addGroup(std::vector<RawGroup>& out, std::string source, const std::optional<plistx::Dictionary>& values) {
  if (values) addGroup(out, std::move(source), *values);
}

// A group built from items in any order: sorted by label, byte by byte.
void addSorted(std::vector<RawGroup>& out, std::string source, std::vector<Field> items) {
  if (items.empty()) return;
  // Equal labels keep their insertion order; since bytes are compared, "Z" sorts before "a".
  std::stable_sort(items.begin(), items.end(), [](const Field& a, const Field& b) { return a.Label < b.Label; });
  out.push_back({std::move(source), std::move(items)});
}

void sysCfgGroup(std::vector<RawGroup>& out, const std::optional<syscfg::Entries>& entries) {
  if (!entries || entries->empty()) return;
  RawGroup group{"SysCfg", {}};
  // Each tag's bytes are wrapped as a plist data value, so FormatValue shows them as text when
  // they read as text and as hexadecimal otherwise.
  for (const auto& [tag, bytes] : *entries) group.Items.push_back({tag, FormatValue(plistx::Value(bytes))});
  out.push_back(std::move(group));
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

void analyticsBattery(std::vector<RawGroup>& out, const locales::Messages& m,
                      const std::optional<services::AnalyticsBattery>& log) {
  if (!log) return;
  // File and date are placed first here, but addSorted then orders them among the last_value_
  // entries by label.
  std::vector<Field> items{{m.RawFile(), log->File}, {m.RawDate(), RFC3339(log->Date)}};
  for (const auto& [name, value] : log->Values) items.push_back({"last_value_" + name, fmt::format("{}", value)});
  addSorted(out, m.RawAnalyticsBattery(), std::move(items));
}

void analyticsSearch(std::vector<RawGroup>& out, const locales::Messages& m, const RawData& raw) {
  if (!raw.AnalyticsScan) return;
  const services::AnalyticsScan& scan = *raw.AnalyticsScan;
  std::vector<Field> items;
  if (!scan.MoveErr.empty()) items.push_back({"(crashreportmover)", scan.MoveErr});
  for (const auto& [dir, names] : scan.Listing) {
    auto total = scan.Total.find(dir);
    // The count shown is the recorded total when Total has this directory, else the number of
    // listed names, so it can differ from the names joined after it.
    int64_t count = total != scan.Total.end() ? total->second : static_cast<int64_t>(names.size());
    items.push_back({m.RawDirectory(dir), m.Format("rawDirectoryEntries", {{"count", count}, {"names", joined(names)}})});
  }
  if (!scan.Read.empty()) items.push_back({m.RawRead(), joined(scan.Read)});
  if (raw.AnalyticsErr) items.push_back({m.RawResult(), ErrorText(m.Locale(), *raw.AnalyticsErr)});
  addSorted(out, m.RawAnalyticsSearch(), std::move(items));
}

}  // namespace

// Groups follow a fixed order of sources. Report::Identifiers finds the root group by the literal
// source "lockdown", so renaming it would stop those identifiers from being collected and masked.
std::vector<RawGroup> buildRaw(std::string_view lang, const RawData& raw) {
  locales::Messages m = locales::In(lang);
  std::vector<RawGroup> out;
  addGroup(out, "lockdown", raw.Root);
  for (const auto& [name, values] : raw.Domains) addGroup(out, name, values);
  addGroup(out, kIORegistry + m.RawBattery(), raw.BatteryReg);
  addGroup(out, kIORegistry + m.RawPlatform(), raw.PlatformReg);
  addGroup(out, "MobileGestalt", raw.Gestalt);
  sysCfgGroup(out, raw.SysCfg);
  addGroup(out, "diagnostics · All", raw.DiagAll);
  for (const auto& [name, values] : raw.Parts) addGroup(out, kIORegistry + m.RawPart(name), values);
  analyticsBattery(out, m, raw.Analytics);
  analyticsSearch(out, m, raw);
  // Each MC dictionary still adds a group only when it holds values.
  if (raw.MC) {
    addGroup(out, m.RawMCCloud(), raw.MC->Cloud);
    addGroup(out, m.RawMCProfiles(), raw.MC->RawProfiles);
  }
  return out;
}

}  // namespace inspect
