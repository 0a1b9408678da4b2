/*
 * Turns a Report into terminal text in three sections. The first has one line per key and the
 * second one line per query. The third lists each field Find matches in a query's
 * Diagnostics.IORegistry answer, tagged with that query's text. Device text passes through CutText
 * and TerminalSafe before it is printed. Find also uses CutText to shorten path names.
 */
#include <fmt/format.h>

#include "inspect/report/format_value.h"
#include "inspect/text/terminal_text.h"
#include "plistx/utf.h"
#include "probe/probe.h"

namespace probe {
namespace {

// Values and names read from the device, cut and made safe to print: the
// summary is meant to be read in a terminal.
std::string shown(const std::string& text, size_t limit) { return inspect::TerminalSafe(CutText(text, limit)); }

}  // namespace

// Steps one code point per DecodeUTF8 call, or one byte when it returns 0. Example: "héllo" with
// limit 2 stops at byte 3 and gives "hé…". With limit 5 it reaches the end and returns the text
// unchanged. Limit 0 gives "…" for any non-empty text and "" for empty text.
std::string CutText(const std::string& text, size_t limit) {
  size_t at = 0, count = 0;
  while (at < text.size() && count < limit) {
    char32_t cp;
    const size_t n = plistx::DecodeUTF8(std::string_view(text).substr(at), cp);
    at += n == 0 ? 1 : n;
    ++count;
  }
  if (at >= text.size()) return text;
  return text.substr(0, at) + "…";
}

std::string Summary(const Report& report, size_t limit) {
  std::string out = "== Keys\n";
  for (const KeyResult& k : report.Keys) {
    const std::string value = k.Status == "ok" ? " = " + shown(inspect::FormatValue(k.Value), limit) : "";
    // Keys are padded into columns. Status is escaped but not cut, and only an "ok" key shows its
    // formatted value.
    out += fmt::format("{:<14} {:<42} {}{}\n", k.Source, k.Key, inspect::TerminalSafe(k.Status), value);
  }
  out += "\n== Queries\n";
  for (const Result& r : report.Queries) {
    out += fmt::format("{:<45} {:<20} {} properties\n", r.Query.String(), shown(r.Status, limit), r.Props);
  }
  out += "\n== Fields that look like serial numbers or factory configuration\n";
  for (const Result& r : report.Queries) {
    const plistx::Value* registry = plistx::Path(r.Response, {"Diagnostics", "IORegistry"});
    if (!registry) continue;
    for (const Hit& hit : Find(*registry)) {
      out += fmt::format("[{}] {} = {}\n", r.Query.String(), inspect::TerminalSafe(hit.Path), shown(hit.Value, limit));
    }
  }
  return out;
}

}  // namespace probe
