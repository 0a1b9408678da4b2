// The plain-text report: the command line's -report, the window's copy and
// export.
#include <array>
#include <string>
#include <vector>

#include "inspect/checks/report.h"
#include "inspect/checks/view.h"
#include "inspect/report/battery_fields.h"
#include "inspect/text/terminal_text.h"
#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace inspect {
namespace {

// Collects the report's lines. Every line passes through TerminalSafe: the
// catalogue's texts hold no control characters, so whatever is escaped came
// from the device and cannot start a line of its own or steer the terminal.
class lines {
 public:
  void add(std::string_view line) {
    m_text += TerminalSafe(line);
    m_text += '\n';
  }
  void blank() { m_text += '\n'; }
  std::string take() { return std::move(m_text); }

 private:
  std::string m_text;
};

std::string verdictLine(const Report& r, const locales::Messages& m) {
  constexpr std::array kOrder{Status::Pass, Status::Info, Status::Warn, Status::Fail, Status::Unknown};
  std::vector<std::string> counts;
  for (Status s : kOrder) {
    int64_t n = 0;
    for (const Check& c : r.Checks) n += StatusString(c.Status) == StatusString(s) ? 1 : 0;
    counts.push_back(m.Format("statusCount", {{"status", StatusLabel(s, r.Lang)}, {"count", n}}));
  }
  return m.ReportVerdict(r.Verdict().first, JoinNonEmpty(counts, " · "));
}

void header(const Report& r, const locales::Messages& m, lines& out) {
  out.add(m.ReportTitle());
  out.add(m.ReportTime(LocalDateTime(r.Time)));
  if (!r.CaptureFile.empty()) out.add(m.ReportFromCapture(r.CaptureFile));
  out.blank();
  const Summary& s = r.Summary;
  out.add(JoinNonEmpty({s.Marketing, s.Capacity, s.ModelNumber}, "  "));
  out.add(m.ReportSerial(s.Serial, s.IOS));
  // With several phones at hand, the UDID says which one this report is of.
  if (!r.UDID.empty()) out.add(m.LabelValue("UDID", r.UDID));
  out.add(verdictLine(r, m));
  // One issue a line: a value may itself hold any separator.
  const std::vector<std::string> issues = r.IssueTexts();
  if (issues.empty()) return;
  out.add(m.ReportIssuesHeading());
  for (const std::string& issue : issues) out.add("  · " + issue);
}

void checks(const Report& r, const locales::Messages& m, lines& out) {
  std::string category;
  for (const Check& c : r.Checks) {
    if (c.Category != category) {
      category = c.Category;
      out.blank();
      out.add(m.ReportHeading(category));
    }
    out.add("  [" + StatusLabel(c.Status, r.Lang) + "] " + m.LabelValue(c.Title, c.Value.empty() ? "—" : c.Value));
    if (!c.Detail.empty()) out.add(std::string(9, ' ') + c.Detail);
  }
}

void battery(const Report& r, const locales::Messages& m, lines& out) {
  if (!r.Battery || !r.Battery->Present) return;
  out.blank();
  out.add(m.ReportHeading(m.SectionBatteryDetails()));
  for (const Field& f : BatteryFields(*r.Battery, r.Lang)) out.add("  " + m.LabelValue(f.Label, f.Value));
}

void sections(const Report& r, const locales::Messages& m, lines& out) {
  for (const Section& s : r.Sections) {
    out.blank();
    out.add(m.ReportHeading(s.Title));
    if (!s.Note.empty()) out.add("  " + m.LabelValue(m.FieldNote(), s.Note));
    for (const Field& f : s.Fields) out.add("  " + m.LabelValue(f.Label, f.Value));
  }
}

void list(const std::string& title, const std::vector<std::string>& items, const locales::Messages& m, lines& out) {
  if (items.empty()) return;
  out.blank();
  out.add(m.ReportHeading(title));
  for (const std::string& item : items) out.add("  · " + item);
}

}  // namespace

std::string Report::Text() const {
  locales::Messages m = locales::In(Lang);
  lines out;
  header(*this, m, out);
  checks(*this, m, out);
  battery(*this, m, out);
  sections(*this, m, out);
  list(m.SectionManual(), Manual, m, out);
  list(m.SectionUnread(), Errors, m, out);
  return out.take();
}

}  // namespace inspect
