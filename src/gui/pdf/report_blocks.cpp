#include "gui/pdf/report_blocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

#include "gui/common/icon_provider.h"
#include "gui/common/key_facts.h"
#include "gui/pdf/print_look.h"
#include "gui/pdf/text_box.h"
#include "inspect/capture/capture.h"
#include "inspect/checks/view.h"
#include "inspect/report/battery_fields.h"
#include "inspect/text/terminal_text.h"
#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace gui {
namespace {

using inspect::Check;
using inspect::Status;

// Type sizes in points.
constexpr qreal kBody = 9;
constexpr qreal kSmall = 7.5;
constexpr qreal kTitle = 17;
constexpr qreal kHeading = 11.5;
constexpr qreal kVerdict = 13;

// The order of the verdict's counts, as in the text report.
constexpr std::array kCountOrder{Status::Pass, Status::Info, Status::Warn, Status::Fail, Status::Unknown};

void drawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& where) {
  QSvgRenderer icon(IconSVG(name, color));
  if (icon.isValid()) icon.render(&p, where);
}

// top drawn above bottom, as one block.
Block stacked(const Block& top, const Block& bottom) {
  Block b;
  b.height = top.height + bottom.height;
  b.lines = top.lines;
  for (const auto& [from, to] : bottom.lines) b.lines.emplace_back(from + top.height, to + top.height);
  b.paint = [top, bottom](QPainter& p) {
    top.paint(p);
    p.save();
    p.translate(0, top.height);
    bottom.paint(p);
    p.restore();
  };
  return b;
}

// Builds the blocks of one report in reading order.
class composer {
 public:
  composer(const inspect::Report& r, const PdfOptions& o, const PrintArea& area)
      : m_r(r), m_o(o), m_area(area), m_m(locales::In(r.Lang)), m_shown(r, o.identifiers) {}

  ReportBlocks take() {
    title();
    verdict();
    issues();
    facts();
    about();
    checks();
    battery();
    sections();
    manual();
    unread();
    return std::move(m_out);
  }

 private:
  qreal pt(qreal points) const { return points * m_area.unit; }
  qreal width() const { return m_area.width; }
  TextBox box(const QString& text, const QFont& font, qreal w, const QList<QTextLayout::FormatRange>& colors = {}) const {
    return TextBox(text, font, w, m_area.device, colors);
  }
  QString msg(const std::string& text) const { return QString::fromStdString(text); }
  // Adds b; while a part runs, b repeats its heading on a page it starts.
  void add(Block b) {
    if (!b.runningHeader && !b.keepWithNext) b.runningHeader = m_running;
    m_out.blocks.push_back(std::move(b));
  }

  // Keeps b for the blocks to point at.
  const Block* keep(Block b) {
    m_out.runningHeaders.push_back(std::make_unique<Block>(std::move(b)));
    return m_out.runningHeaders.back().get();
  }

  // Starts a part under heading: the blocks that follow repeat it at the
  // top of a page they start.
  void part(Block heading) {
    m_running = nullptr;
    add(heading);
    m_running = keep(std::move(heading));
  }

  // ---- Blocks of every kind.

  Block paragraph(const QString& text, const QFont& font, const QColor& color, qreal before, qreal after,
                  qreal indent = 0) const {
    const TextBox t = box(text, font, width() - indent);
    Block b;
    b.height = before + t.Height() + after;
    t.AddLines(b.lines, before);
    b.paint = [t, color, before, indent](QPainter& p) { t.Draw(p, QPointF(indent, before), color); };
    return b;
  }

  // A section's title with a rule below it; it never ends a page.
  Block heading(const QString& text, const QColor& color = PrintColors::text) const {
    const qreal before = pt(16), rule = pt(4), after = pt(6);
    const TextBox t = box(text, PrintFont(kHeading, QFont::Bold), width());
    Block b;
    b.height = before + t.Height() + rule + after;
    t.AddLines(b.lines, before);
    const qreal w = width(), ruleY = before + t.Height() + rule, line = pt(0.6);
    b.paint = [t, color, before, w, ruleY, line](QPainter& p) {
      t.Draw(p, QPointF(0, before), color);
      p.fillRect(QRectF(0, ruleY - line, w, line), PrintColors::border);
    };
    b.keepWithNext = true;
    return b;
  }

  // A text with a mark before its first line: a status icon, or a dot when
  // icon is empty. The text was laid out for the width beside the mark.
  Block markedBox(const QString& icon, const QColor& markColor, const TextBox& t, const QColor& color) const {
    const qreal mark = pt(kBody), gap = pt(6), after = pt(4);
    Block b;
    b.height = t.Height() + after;
    t.AddLines(b.lines, 0);
    const QRectF markRect(0, (t.FirstLineHeight() - mark) / 2, mark, mark);
    b.paint = [t, icon, markColor, color, markRect, mark, gap](QPainter& p) {
      if (icon.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(markColor);
        p.drawEllipse(markRect.center(), mark / 5, mark / 5);
      } else {
        drawIcon(p, icon, markColor, markRect);
      }
      t.Draw(p, QPointF(mark + gap, 0), color);
    };
    return b;
  }

  Block bullet(const QString& text, const QColor& dotColor) const {
    const TextBox t = box(text, PrintFont(kBody), width() - pt(kBody) - pt(6));
    return markedBox(QString(), dotColor, t, PrintColors::text);
  }

  // The measures of the fields' grid: two fields a row, each a label and
  // its value.
  struct fieldGrid {
    qreal between, half, labelWidth, gap;
    qreal valueWidth() const { return half - labelWidth - gap; }
  };

  fieldGrid grid() const {
    fieldGrid g{pt(18), 0, 0, pt(8)};
    g.half = (width() - g.between) / 2;
    g.labelWidth = g.half * 0.4;
    return g;
  }

  // True when no word of the field's value is wider than a half row's value
  // column: a serial number or an address is never broken across lines.
  bool fitsHalf(const inspect::Field& f) const {
    const QFontMetricsF metrics(PrintFont(kBody), m_area.device);
    const qreal room = grid().valueWidth();
    for (const QString& word : m_shown(f.Value).split(u' ', Qt::SkipEmptyParts)) {
      if (metrics.horizontalAdvance(word) > room) return false;
    }
    return true;
  }

  // A row of the fields' grid: two fields side by side, one in the left
  // half, or one across the whole width (wide); a hairline below each.
  Block fieldRow(const std::vector<const inspect::Field*>& fields, bool wide) const {
    const fieldGrid g = grid();
    const qreal pad = pt(3), cellWidth = wide ? width() : g.half;
    struct cell {
      TextBox label, value;
      qreal x;
    };
    std::vector<cell> cells;
    for (size_t i = 0; i < fields.size(); ++i) {
      cells.push_back({box(m_shown(fields[i]->Label), PrintFont(kSmall + 0.5), g.labelWidth),
                       box(m_shown(fields[i]->Value), PrintFont(kBody), cellWidth - g.labelWidth - g.gap),
                       qreal(i) * (g.half + g.between)});
    }
    Block b;
    for (const cell& c : cells) b.height = std::max(b.height, pad + std::max(c.label.Height(), c.value.Height()) + pad);
    for (const cell& c : cells) {
      c.label.AddLines(b.lines, pad);
      c.value.AddLines(b.lines, pad);
    }
    const qreal line = pt(0.4), h = b.height, valueX = g.labelWidth + g.gap;
    b.paint = [cells, pad, cellWidth, line, h, valueX](QPainter& p) {
      for (const cell& c : cells) {
        // The label's smaller text stands on the value's first line.
        const qreal drop = std::max<qreal>(c.value.FirstLineHeight() - c.label.FirstLineHeight(), 0);
        c.label.Draw(p, QPointF(c.x, pad + drop * 0.7), PrintColors::muted);
        c.value.Draw(p, QPointF(c.x + valueX, pad), PrintColors::text);
        p.fillRect(QRectF(c.x, h - line, cellWidth, line), PrintColors::border);
      }
    };
    return b;
  }

  // ---- The report's parts, in order.

  void title() {
    const inspect::Summary& s = m_r.Summary;
    std::string name = inspect::JoinNonEmpty({s.Marketing, s.Capacity, s.ModelNumber}, " · ");
    if (name.empty()) name = m_m.DeviceFallbackName();
    add(paragraph(m_shown(name), PrintFont(kTitle, QFont::Bold), PrintColors::text, 0, pt(3)));
    if (!s.DeviceName.empty()) {
      add(paragraph(m_shown(m_m.LabelValue(m_m.FieldDeviceName(), s.DeviceName)), PrintFont(kBody),
                    PrintColors::muted, 0, pt(2)));
    }
  }

  // The counts in the verdict's box, each in its status's colour; a status
  // without checks muted.
  TextBox counts(qreal w) const {
    QString text;
    QList<QTextLayout::FormatRange> colors;
    for (Status s : kCountOrder) {
      int64_t n = 0;
      for (const Check& c : m_r.Checks) n += inspect::StatusString(c.Status) == inspect::StatusString(s) ? 1 : 0;
      if (!text.isEmpty()) text += QStringLiteral("  ·  ");
      QTextLayout::FormatRange range;
      range.start = int(text.size());
      text += msg(m_m.Format("statusCount", {{"status", inspect::StatusLabel(s, m_r.Lang)}, {"count", n}}));
      range.length = int(text.size()) - range.start;
      range.format.setForeground(n > 0 ? StatusColor(s) : PrintColors::muted);
      colors << range;
    }
    return box(text, PrintFont(kBody, QFont::Bold), w, colors);
  }

  void verdict() {
    const auto [text, status] = m_r.Verdict();
    const QColor color = StatusColor(status);
    const qreal pad = pt(12), circle = pt(28), gap = pt(12), before = pt(12), after = pt(4);
    const qreal textX = pad + circle + gap, textWidth = width() - textX - pad;
    const TextBox v = box(m_shown(text), PrintFont(kVerdict, QFont::Bold), textWidth);
    const TextBox c = counts(textWidth);
    const qreal inner = std::max(circle, v.Height() + pt(4) + c.Height());
    Block b;
    b.height = before + pad + inner + pad + after;
    v.AddLines(b.lines, before + pad);
    c.AddLines(b.lines, before + pad + v.Height() + pt(4));
    const QRectF frame(0, before, width(), pad + inner + pad);
    const QString icon = StatusIconName(status);
    const qreal border = pt(0.8), radius = pt(6), spacing = pt(4);
    b.paint = [=](QPainter& p) {
      p.setPen(QPen(Translucent(color, 0.35), border));
      p.setBrush(Translucent(color, 0.08));
      p.drawRoundedRect(frame, radius, radius);
      const QRectF dot(pad, before + pad + (inner - circle) / 2, circle, circle);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(dot);
      drawIcon(p, icon, Qt::white, dot.adjusted(circle * 0.2, circle * 0.2, -circle * 0.2, -circle * 0.2));
      const qreal top = before + pad + (inner - v.Height() - spacing - c.Height()) / 2;
      v.Draw(p, QPointF(textX, top), color);
      c.Draw(p, QPointF(textX, top + v.Height() + spacing), PrintColors::muted);
    };
    add(std::move(b));
  }

  // Each issue as "title: value", the title in bold, in its status's colour.
  void issues() {
    const std::vector<Check> list = m_r.Issues();
    if (list.empty()) return;
    part(heading(msg(m_m.PdfMainIssues())));
    const qreal mark = pt(kBody), gap = pt(6);
    for (const Check& c : list) {
      const QString title = m_shown(c.Title);
      const QString text = c.Value.empty() ? title : m_shown(m_m.LabelValue(c.Title, c.Value));
      QTextLayout::FormatRange bold{0, int(title.size()), {}};
      bold.format.setFontWeight(QFont::Bold);
      const TextBox t = box(text, PrintFont(kBody), width() - mark - gap, {bold});
      add(markedBox(StatusIconName(c.Status), StatusColor(c.Status), t, StatusColor(c.Status)));
    }
  }

  // The key facts in a grid of three columns: the label small and muted
  // above its value.
  void facts() {
    part(heading(msg(m_m.ReportFactsTitle())));
    const std::vector<KeyFact> all = KeyFacts(m_r);
    constexpr size_t kColumns = 3;
    const qreal gap = pt(12), cell = (width() - gap * (kColumns - 1)) / kColumns, after = pt(8), below = pt(1.5);
    for (size_t row = 0; row < all.size(); row += kColumns) {
      std::vector<std::pair<TextBox, TextBox>> cells;
      qreal height = 0;
      for (size_t i = row; i < std::min(all.size(), row + kColumns); ++i) {
        const bool known = !all[i].value.empty();
        TextBox label = box(msg(m_m.Format(all[i].key)), PrintFont(kSmall), cell);
        TextBox value = box(known ? m_shown(all[i].value) : QStringLiteral("--"), PrintFont(kBody + 0.5), cell);
        height = std::max(height, label.Height() + below + value.Height());
        cells.emplace_back(std::move(label), std::move(value));
      }
      Block b;
      b.height = height + after;
      for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].first.AddLines(b.lines, 0);
        cells[i].second.AddLines(b.lines, cells[i].first.Height() + below);
      }
      std::vector<bool> known;
      for (size_t i = row; i < std::min(all.size(), row + kColumns); ++i) known.push_back(!all[i].value.empty());
      b.paint = [cells, known, cell, gap, below](QPainter& p) {
        for (size_t i = 0; i < cells.size(); ++i) {
          const qreal x = qreal(i) * (cell + gap);
          cells[i].first.Draw(p, QPointF(x, 0), PrintColors::muted);
          cells[i].second.Draw(p, QPointF(x, cells[i].first.Height() + below),
                               known[i] ? PrintColors::text : PrintColors::muted);
        }
      };
      add(std::move(b));
    }
  }

  // When and with what the report was made, and from what.
  void about() {
    m_running = nullptr;
    std::vector<std::string> lines;
    if (!inspect::IsZero(m_r.Time)) lines.push_back(m_m.ReportTime(inspect::LocalDateTime(m_r.Time)));
    lines.push_back(m_m.PdfMadeWith(ProgramVersion()));
    if (m_o.source == ReportSource::SavedCapture) lines.push_back(m_m.PdfFromCapture());
    if (!m_o.captureDigest.empty()) lines.push_back(m_m.CaptureDigest(inspect::ShortDigest(m_o.captureDigest)));
    if (m_o.identifiers == IdentifierDisplay::Hidden) lines.push_back(m_m.PdfIdentifiersHidden());
    for (size_t i = 0; i < lines.size(); ++i) {
      add(paragraph(msg(lines[i]), PrintFont(kSmall + 0.5), PrintColors::muted, i == 0 ? pt(4) : 0, pt(1.5)));
    }
  }

  // ---- The checks table.

  struct columns {
    qreal pad, gap, item, value, result;
    qreal factoryX() const { return pad + item + gap; }
    qreal readX() const { return factoryX() + value + gap; }
    qreal resultX() const { return readX() + value + gap; }
  };

  columns checkColumns() const {
    columns c{pt(6), pt(8), 0, 0, pt(62)};
    c.item = (width() - 2 * c.pad) * 0.27;
    c.value = (width() - 2 * c.pad - c.item - c.result - 3 * c.gap) / 2;
    return c;
  }

  Block columnTitles() const {
    const columns col = checkColumns();
    const QFont font = PrintFont(kSmall, QFont::Bold);
    const std::array<std::pair<TextBox, qreal>, 4> titles{{
        {box(msg(m_m.ReportColumnItem()), font, col.item), col.pad},
        {box(msg(m_m.ReportColumnFactory()), font, col.value), col.factoryX()},
        {box(msg(m_m.ReportColumnRead()), font, col.value), col.readX()},
        {box(msg(m_m.ReportColumnResult()), font, col.result), col.resultX()},
    }};
    const qreal before = pt(4), after = pt(4);
    qreal height = 0;
    for (const auto& [t, x] : titles) height = std::max(height, t.Height());
    Block b;
    b.height = before + height + after;
    for (const auto& [t, x] : titles) t.AddLines(b.lines, before);
    const qreal w = width(), h = b.height, line = pt(0.8);
    b.paint = [titles, before, w, h, line](QPainter& p) {
      for (const auto& [t, x] : titles) t.Draw(p, QPointF(x, before), PrintColors::muted);
      p.fillRect(QRectF(0, h - line, w, line), PrintColors::border);
    };
    b.keepWithNext = true;
    return b;
  }

  // A reading: its value (masked) with its date below it, or "--".
  std::pair<TextBox, TextBox> reading(const inspect::Reading& r, qreal w) const {
    if (r.Value.empty()) return {box(QStringLiteral("--"), PrintFont(kBody), w), TextBox()};
    return {box(m_shown(r.Value), PrintFont(kBody), w), box(m_shown(r.Date), PrintFont(kSmall), w)};
  }

  // One check: its title, the factory and read values (or its value in the
  // read column), the result, and its detail under the value columns.
  Block checkRow(const Check& c, bool striped) const {
    const columns col = checkColumns();
    const qreal pad = pt(4), gap = pt(1.5), mark = pt(kBody), markGap = pt(4);
    const TextBox name = box(m_shown(c.Title), PrintFont(kBody), col.item);
    const bool readings = !c.Factory.Value.empty() || !c.Read.Value.empty();
    auto [factory, factoryDate] = readings ? reading(c.Factory, col.value) : std::pair<TextBox, TextBox>();
    auto [read, readDate] = readings ? reading(c.Read, col.value) : std::pair<TextBox, TextBox>();
    const bool noValue = !readings && c.Value.empty();
    if (!readings) read = box(noValue ? msg(m_m.ValueNotRead()) : m_shown(c.Value), PrintFont(kBody), col.value);
    const TextBox result = box(msg(inspect::StatusLabel(c.Status, m_r.Lang)), PrintFont(kBody), col.result - mark - markGap);
    const qreal detailWidth = width() - col.pad - col.factoryX();
    const TextBox detail = box(m_shown(c.Detail), PrintFont(kSmall), detailWidth);

    const qreal factoryH = factory.Height() + (factoryDate.Height() > 0 ? gap + factoryDate.Height() : 0);
    const qreal readH = read.Height() + (readDate.Height() > 0 ? gap + readDate.Height() : 0);
    const qreal rowH = std::max({name.Height(), factoryH, readH, result.Height()});
    const qreal detailY = pad + rowH + (detail.Height() > 0 ? pt(2.5) : 0);
    Block b;
    b.height = detailY + detail.Height() + pad;
    name.AddLines(b.lines, pad);
    factory.AddLines(b.lines, pad);
    factoryDate.AddLines(b.lines, pad + factory.Height() + gap);
    read.AddLines(b.lines, pad);
    readDate.AddLines(b.lines, pad + read.Height() + gap);
    result.AddLines(b.lines, pad);
    detail.AddLines(b.lines, detailY);

    const QColor statusColor = StatusColor(c.Status);
    const QString icon = StatusIconName(c.Status);
    const QColor factoryColor = c.Factory.Value.empty() ? PrintColors::muted : PrintColors::text;
    const QColor readColor = (readings && c.Read.Value.empty()) || noValue ? PrintColors::muted : PrintColors::text;
    const qreal w = width(), h = b.height;
    b.paint = [=](QPainter& p) {
      if (striped) p.fillRect(QRectF(0, 0, w, h), Translucent(PrintColors::text, 0.035));
      name.Draw(p, QPointF(col.pad, pad), PrintColors::text);
      factory.Draw(p, QPointF(col.factoryX(), pad), factoryColor);
      factoryDate.Draw(p, QPointF(col.factoryX(), pad + factory.Height() + gap), PrintColors::muted);
      read.Draw(p, QPointF(col.readX(), pad), readColor);
      readDate.Draw(p, QPointF(col.readX(), pad + read.Height() + gap), PrintColors::muted);
      const qreal markY = pad + (result.FirstLineHeight() - mark) / 2;
      drawIcon(p, icon, statusColor, QRectF(col.resultX(), markY, mark, mark));
      result.Draw(p, QPointF(col.resultX() + mark + markGap, pad), statusColor);
      detail.Draw(p, QPointF(col.factoryX(), detailY), PrintColors::muted);
    };
    return b;
  }

  Block categoryHeading(const std::string& name) const {
    Block b = paragraph(m_shown(name), PrintFont(kBody, QFont::Bold), PrintColors::text, pt(8), pt(3), pt(6));
    b.keepWithNext = true;
    return b;
  }

  // The categories in the order of their first check, each check under its
  // category in report order. A page the table runs on to repeats the
  // column titles, and the category when it starts inside one.
  void checks() {
    if (m_r.Checks.empty()) return;
    part(heading(msg(m_m.PdfChecks())));
    const Block titles = columnTitles();
    const Block* titlesOnly = keep(titles);
    m_running = nullptr;
    add(titles);
    std::vector<std::string> order;
    for (const Check& c : m_r.Checks) {
      if (std::find(order.begin(), order.end(), c.Category) == order.end()) order.push_back(c.Category);
    }
    for (const std::string& category : order) {
      Block head = categoryHeading(category);
      head.runningHeader = titlesOnly;
      m_running = keep(stacked(titles, head));
      add(std::move(head));
      bool striped = false;
      for (const Check& c : m_r.Checks) {
        if (c.Category != category) continue;
        add(checkRow(c, striped));
        striped = !striped;
      }
    }
    m_running = nullptr;
  }

  // ---- Details, sections and lists.

  // Fields two by two, read left to right; one whose value would break a
  // word in half a row takes a whole row.
  void fields(const std::vector<inspect::Field>& list) {
    const inspect::Field* pending = nullptr;
    for (const inspect::Field& f : list) {
      if (fitsHalf(f) && pending) {
        add(fieldRow({pending, &f}, false));
        pending = nullptr;
      } else if (fitsHalf(f)) {
        pending = &f;
      } else {
        if (pending) add(fieldRow({pending}, false));
        pending = nullptr;
        add(fieldRow({&f}, true));
      }
    }
    if (pending) add(fieldRow({pending}, false));
  }

  void battery() {
    if (!m_r.Battery) return;
    const std::vector<inspect::Field> list = inspect::BatteryFields(*m_r.Battery, m_r.Lang);
    if (list.empty()) return;
    part(heading(msg(m_m.SectionBatteryDetails())));
    fields(list);
  }

  void sections() {
    for (const inspect::Section& s : m_r.Sections) {
      part(heading(m_shown(s.Title)));
      if (!s.Note.empty()) add(paragraph(m_shown(s.Note), PrintFont(kSmall + 0.5), PrintColors::muted, 0, pt(4)));
      fields(s.Fields);
    }
  }

  void manual() {
    if (m_r.Manual.empty()) return;
    part(heading(msg(m_m.SectionManual())));
    add(paragraph(msg(m_m.ManualHint()), PrintFont(kSmall + 0.5), PrintColors::muted, 0, pt(6)));
    for (const std::string& item : m_r.Manual) {
      add(bullet(m_shown(item), PrintColors::muted));
    }
  }

  void unread() {
    if (m_r.Errors.empty()) return;
    part(heading(msg(m_m.ErrorsTitle()), PrintColors::warning));
    for (const std::string& item : m_r.Errors) {
      add(bullet(m_shown(item), PrintColors::warning));
    }
  }

  const inspect::Report& m_r;
  const PdfOptions& m_o;
  PrintArea m_area;
  locales::Messages m_m;
  PrintedText m_shown;
  ReportBlocks m_out;
  const Block* m_running = nullptr;  // the heading of the part being laid out
};

}  // namespace

PrintedText::PrintedText(const inspect::Report& report, IdentifierDisplay identifiers) {
  if (identifiers == IdentifierDisplay::Hidden) m_masker.emplace(report.Identifiers());
}

QString PrintedText::operator()(const std::string& text) const {
  const std::string masked = m_masker ? m_masker->Apply(QString::fromStdString(text)).toStdString() : text;
  return QString::fromStdString(inspect::TerminalSafe(masked));
}

ReportBlocks LayOutReport(const inspect::Report& report, const PdfOptions& options, const PrintArea& area) {
  return composer(report, options, area).take();
}

}  // namespace gui
