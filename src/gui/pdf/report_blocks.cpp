#include "gui/pdf/report_blocks.h"

#include <QPainter>

#include <algorithm>
#include <array>

#include "base/version.h"
#include "gui/common/key_facts.h"
#include "gui/pdf/blocks.h"
#include "gui/pdf/check_rows.h"
#include "gui/pdf/field_rows.h"
#include "inspect/capture/capture.h"
#include "inspect/checks/view.h"
#include "inspect/report/battery_fields.h"
#include "inspect/text/time_text.h"

namespace gui {
namespace {

using inspect::Check;
using inspect::Status;

// The order of the verdict's counts, as in the text report.
constexpr std::array kCountOrder{Status::Pass, Status::Info, Status::Warn, Status::Fail, Status::Unknown};

// Builds the blocks of one report in reading order, and keeps the heading
// each part repeats on a page it runs on to.
class composer {
 public:
  composer(const inspect::Report& r, const PdfOptions& o, const PrintArea& area) : m_r(r), m_o(o), m_p(r, o, area) {}

  ReportBlocks take() {
    title();
    verdict();
    issues();
    facts();
    about();
    checks();
    battery();
    sections();
    lists();
    return std::move(m_out);
  }

 private:
  qreal pt(qreal points) const { return m_p.pt(points); }

  // Adds b; while a part runs, b repeats its heading on a page it starts.
  void add(Block b) {
    if (!b.runningHeader && !b.keepWithNext) b.runningHeader = m_running;
    m_out.blocks.push_back(std::move(b));
  }
  void add(std::vector<Block> blocks) {
    for (Block& b : blocks) add(std::move(b));
  }

  // Keeps b for the blocks to point at.
  const Block* keep(Block b) {
    m_out.runningHeaders.push_back(std::make_unique<Block>(std::move(b)));
    return m_out.runningHeaders.back().get();
  }

  // Starts a part under a heading, which the blocks that follow repeat at
  // the top of a page they start.
  void part(const QString& title, const QColor& color = PrintColors::text) {
    m_running = nullptr;
    Block heading = Heading(m_p, title, color);
    add(heading);
    m_running = keep(std::move(heading));
  }

  void title() {
    const inspect::Summary& s = m_r.Summary;
    std::string name = inspect::JoinNonEmpty({s.Marketing, s.Capacity, s.ModelNumber}, " · ");
    if (name.empty()) name = m_p.m.DeviceFallbackName();
    add(Paragraph(m_p, m_p.shown(name), PrintFont(TypeSize::title, QFont::Bold), PrintColors::text, 0, pt(3)));
    if (s.DeviceName.empty()) return;
    add(Paragraph(m_p, m_p.shown(m_p.m.LabelValue(m_p.m.FieldDeviceName(), s.DeviceName)), PrintFont(TypeSize::body),
                  PrintColors::muted, 0, pt(2)));
  }

  // The counts in the verdict's box, each in its status's colour; a status
  // without checks muted.
  TextBox counts(qreal w) const {
    QString text;
    QList<QTextLayout::FormatRange> colors;
    for (Status s : kCountOrder) {
      const auto n = std::count_if(m_r.Checks.begin(), m_r.Checks.end(), [&](const Check& c) {
        return inspect::StatusString(c.Status) == inspect::StatusString(s);
      });
      if (!text.isEmpty()) text += QStringLiteral("  ·  ");
      QTextLayout::FormatRange range;
      range.start = int(text.size());
      text += m_p.msg(m_p.m.Format("statusCount", {{"status", inspect::StatusLabel(s, m_r.Lang)}, {"count", int64_t(n)}}));
      range.length = int(text.size()) - range.start;
      range.format.setForeground(n > 0 ? StatusColor(s) : PrintColors::muted);
      colors << range;
    }
    return m_p.box(text, PrintFont(TypeSize::body, QFont::Bold), w, colors);
  }

  // The verdict in its colour, with its status's icon in a disc and the
  // counts below, in a tinted box.
  void verdict() {
    const auto [text, status] = m_r.Verdict();
    const QColor color = StatusColor(status);
    const qreal pad = pt(12), circle = pt(28), gap = pt(12), before = pt(12), after = pt(4), spacing = pt(4);
    const qreal textX = pad + circle + gap, textWidth = m_p.width() - textX - pad;
    const TextBox v = m_p.box(m_p.shown(text), PrintFont(TypeSize::verdict, QFont::Bold), textWidth);
    const TextBox c = counts(textWidth);
    const qreal inner = std::max(circle, v.Height() + spacing + c.Height());
    const qreal top = before + pad + (inner - v.Height() - spacing - c.Height()) / 2;
    Block b;
    b.height = before + pad + inner + pad + after;
    v.AddLines(b.lines, top);
    c.AddLines(b.lines, top + v.Height() + spacing);
    const QRectF frame(0, before, m_p.width(), pad + inner + pad);
    const QRectF disc(pad, before + pad + (inner - circle) / 2, circle, circle);
    const QString icon = StatusIconName(status);
    const qreal border = pt(0.8), radius = pt(6);
    b.paint = [=](QPainter& p) {
      p.setPen(QPen(Translucent(color, 0.35), border));
      p.setBrush(Translucent(color, 0.08));
      p.drawRoundedRect(frame, radius, radius);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(disc);
      DrawIcon(p, icon, Qt::white, disc.adjusted(circle * 0.2, circle * 0.2, -circle * 0.2, -circle * 0.2));
      v.Draw(p, QPointF(textX, top), color);
      c.Draw(p, QPointF(textX, top + v.Height() + spacing), PrintColors::muted);
    };
    add(std::move(b));
  }

  // Each issue as its self-contained text ("title: what is wrong"), the
  // title in bold, in its status's colour.
  void issues() {
    const std::vector<Check> list = m_r.Issues();
    if (list.empty()) return;
    part(m_p.msg(m_p.m.PdfMainIssues()));
    for (const Check& c : list) {
      const QString text = m_p.shown(inspect::IssueText(c, m_r.Lang));
      const QString title = m_p.shown(c.Title);
      QTextLayout::FormatRange bold{0, text.startsWith(title) ? int(title.size()) : 0, {}};
      bold.format.setFontWeight(QFont::Bold);
      const TextBox t = m_p.box(text, PrintFont(TypeSize::body), MarkedTextWidth(m_p), {bold});
      add(Marked(m_p, StatusIconName(c.Status), StatusColor(c.Status), t, StatusColor(c.Status)));
    }
  }

  // One row of the key facts: up to three, each its label small and muted
  // above its value ("--" when not known).
  Block factsRow(const std::vector<KeyFact>& row) const {
    constexpr qreal kColumns = 3;
    const qreal gap = pt(12), cell = (m_p.width() - gap * (kColumns - 1)) / kColumns, below = pt(1.5);
    struct fact {
      TextBox label, value;
      QColor color;
    };
    std::vector<fact> cells;
    Block b;
    for (const KeyFact& f : row) {
      const bool known = !f.value.empty();
      cells.push_back({m_p.box(m_p.msg(m_p.m.Format(f.key)), PrintFont(TypeSize::small), cell),
                       m_p.box(known ? m_p.shown(f.value) : QStringLiteral("--"), PrintFont(TypeSize::body + 0.5), cell),
                       known ? PrintColors::text : PrintColors::muted});
      cells.back().label.AddLines(b.lines, 0);
      cells.back().value.AddLines(b.lines, cells.back().label.Height() + below);
      b.height = std::max(b.height, cells.back().label.Height() + below + cells.back().value.Height());
    }
    b.height += pt(8);
    b.paint = [cells, cell, gap, below](QPainter& p) {
      for (size_t i = 0; i < cells.size(); ++i) {
        const qreal x = qreal(i) * (cell + gap);
        cells[i].label.Draw(p, QPointF(x, 0), PrintColors::muted);
        cells[i].value.Draw(p, QPointF(x, cells[i].label.Height() + below), cells[i].color);
      }
    };
    return b;
  }

  void facts() {
    part(m_p.msg(m_p.m.ReportFactsTitle()));
    const std::vector<KeyFact> all = KeyFacts(m_r);
    for (size_t i = 0; i < all.size(); i += 3) {
      add(factsRow(std::vector<KeyFact>(all.begin() + long(i), all.begin() + long(std::min(all.size(), i + 3)))));
    }
  }

  // When and with what the report was made, and from what.
  void about() {
    m_running = nullptr;
    const locales::Messages& m = m_p.m;
    std::vector<std::string> lines;
    if (!inspect::IsZero(m_r.Time)) lines.push_back(m.ReportTime(inspect::LocalDateTime(m_r.Time)));
    lines.push_back(m.PdfMadeWith(base::kVersion));
    if (!m_r.CaptureFile.empty()) lines.push_back(m.PdfFromCapture());
    if (!m_o.captureDigest.empty()) lines.push_back(m.CaptureDigest(inspect::ShortDigest(m_o.captureDigest)));
    for (size_t i = 0; i < lines.size(); ++i) {
      add(Paragraph(m_p, m_p.msg(lines[i]), PrintFont(TypeSize::note), PrintColors::muted, i == 0 ? pt(4) : 0, pt(1.5)));
    }
  }

  // The categories in the order of their first check, each check under its
  // category in report order. A page the table runs on to repeats the
  // column titles, and the category when it starts inside one.
  void checks() {
    if (m_r.Checks.empty()) return;
    part(m_p.msg(m_p.m.PdfChecks()));
    const Block titles = ColumnTitles(m_p);
    const Block* titlesOnly = keep(titles);
    m_running = nullptr;
    add(titles);
    for (const Check& first : firstOfEachCategory()) {
      Block head = CategoryHeading(m_p, first.Category);
      head.runningHeader = titlesOnly;
      m_running = keep(Stacked(titles, head));
      add(std::move(head));
      bool striped = false;
      for (const Check& c : m_r.Checks) {
        if (categoryOf(c) != categoryOf(first)) continue;
        add(CheckRow(m_p, c, striped));
        striped = !striped;
      }
    }
  }

  // A check's category, by its key where it has one (the same in every
  // language).
  static const std::string& categoryOf(const Check& c) { return c.CategoryKey.empty() ? c.Category : c.CategoryKey; }

  std::vector<Check> firstOfEachCategory() const {
    std::vector<Check> firsts;
    for (const Check& c : m_r.Checks) {
      const auto same = [&](const Check& f) { return categoryOf(f) == categoryOf(c); };
      if (std::none_of(firsts.begin(), firsts.end(), same)) firsts.push_back(c);
    }
    return firsts;
  }

  void battery() {
    const std::vector<inspect::Field> fields =
        m_r.Battery ? inspect::BatteryFields(*m_r.Battery, m_r.Lang) : std::vector<inspect::Field>();
    if (fields.empty()) return;
    part(m_p.msg(m_p.m.SectionBatteryDetails()));
    add(FieldRows(m_p, fields));
  }

  void sections() {
    for (const inspect::Section& s : m_r.Sections) {
      part(m_p.shown(s.Title));
      if (!s.Note.empty()) add(Paragraph(m_p, m_p.shown(s.Note), PrintFont(TypeSize::note), PrintColors::muted, 0, pt(4)));
      add(FieldRows(m_p, s.Fields));
    }
  }

  // What to check by hand, and what could not be read.
  void lists() {
    if (!m_r.Manual.empty()) {
      part(m_p.msg(m_p.m.SectionManual()));
      add(Paragraph(m_p, m_p.msg(m_p.m.ManualHint()), PrintFont(TypeSize::note), PrintColors::muted, 0, pt(6)));
      for (const std::string& item : m_r.Manual) add(Bullet(m_p, m_p.shown(item), PrintColors::muted));
    }
    if (!m_r.Errors.empty()) {
      part(m_p.msg(m_p.m.ErrorsTitle()), PrintColors::warning);
      for (const std::string& item : m_r.Errors) add(Bullet(m_p, m_p.shown(item), PrintColors::warning));
    }
  }

  const inspect::Report& m_r;
  const PdfOptions& m_o;
  Printer m_p;
  ReportBlocks m_out;
  const Block* m_running = nullptr;  // the heading of the part being laid out
};

}  // namespace

ReportBlocks LayOutReport(const inspect::Report& report, const PdfOptions& options, const PrintArea& area) {
  return composer(report, options, area).take();
}

}  // namespace gui
