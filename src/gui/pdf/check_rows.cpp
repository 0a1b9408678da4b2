/*
 * Builds the rows of the printed checks table: the column titles, the category headings and one
 * row per check. All of these share one column layout, which columnsFor works out from the page
 * width. Each check's title, factory and read values, result and detail are laid out as text
 * boxes. The row's height is derived from them, and their line spans are recorded for page
 * breaking. The paint closure then draws the stripe, the texts and the status icon at the same
 * positions.
 */
#include "gui/pdf/check_rows.h"

#include <QPainter>

#include <array>

#include "gui/pdf/blocks.h"

namespace gui {
namespace {

// Where the table's columns stand.
struct columns {
  qreal pad, gap, item, value, result;
  qreal factoryX() const { return pad + item + gap; }
  qreal readX() const { return factoryX() + value + gap; }
  qreal resultX() const { return readX() + value + gap; }
};

columns columnsFor(const Printer& pr) {
  columns c{pr.pt(6), pr.pt(8), 0, 0, pr.pt(62)};
  // In points, for a 500 pt width the inner width is 500 − 12 = 488. The item column takes 27 % of
  // that, 131.76, and the result column is fixed at 62. The two value columns share what is left
  // after the three gaps: (488 − 131.76 − 62 − 24) / 2 = 135.12 each.
  c.item = (pr.width() - 2 * c.pad) * 0.27;
  c.value = (pr.width() - 2 * c.pad - c.item - c.result - 3 * c.gap) / 2;
  return c;
}

// A value with the date below it.
struct cell {
  TextBox value, date;
  QColor color;
  qreal dateY(qreal gap) const { return value.Height() + gap; }
  // The date and its gap count only when the date box has height, so a value alone is as tall as
  // its text.
  qreal height(qreal gap) const { return value.Height() + (date.Height() > 0 ? gap + date.Height() : 0); }
};

// A reading's value (masked) with its date, or a muted "--".
cell reading(const Printer& pr, const inspect::Reading& r, qreal w) {
  // A missing reading shows a muted "--" and no date; a present one keeps its date box even when
  // the date text is empty.
  if (r.Value.empty()) return {pr.box(QStringLiteral("--"), PrintFont(TypeSize::body), w), TextBox(), PrintColors::muted};
  return {pr.box(pr.shown(r.Value), PrintFont(TypeSize::body), w), pr.box(pr.shown(r.Date), PrintFont(TypeSize::small), w),
          PrintColors::text};
}

// The check's value alone, or a muted "Not read".
cell valueOnly(const Printer& pr, const inspect::Check& c, qreal w) {
  // Used when the check has no factory or read reading: its own value goes in the read column, or
  // "Not read" when it is empty.
  if (c.Value.empty()) return {pr.box(pr.msg(pr.m.ValueNotRead()), PrintFont(TypeSize::body), w), TextBox(), PrintColors::muted};
  return {pr.box(pr.shown(c.Value), PrintFont(TypeSize::body), w), TextBox(), PrintColors::text};
}

}  // namespace

Block ColumnTitles(const Printer& pr) {
  const columns col = columnsFor(pr);
  const QFont font = PrintFont(TypeSize::small, QFont::Bold);
  const std::array<std::pair<TextBox, qreal>, 4> titles{{
      {pr.box(pr.msg(pr.m.ReportColumnItem()), font, col.item), col.pad},
      {pr.box(pr.msg(pr.m.ReportColumnFactory()), font, col.value), col.factoryX()},
      {pr.box(pr.msg(pr.m.ReportColumnRead()), font, col.value), col.readX()},
      {pr.box(pr.msg(pr.m.ReportColumnResult()), font, col.result), col.resultX()},
  }};
  const qreal before = pr.pt(4), after = pr.pt(4), line = pr.pt(0.8);
  qreal height = 0;
  // The title row is as tall as its tallest title; every title is drawn from the same top.
  for (const auto& [t, x] : titles) height = std::max(height, t.Height());
  Block b;
  b.height = before + height + after;
  for (const auto& [t, x] : titles) t.AddLines(b.lines, before);
  const qreal w = pr.width(), h = b.height;
  b.paint = [titles, before, w, h, line](QPainter& p) {
    for (const auto& [t, x] : titles) t.Draw(p, QPointF(x, before), PrintColors::muted);
    // The rule is drawn along the block's bottom edge.
    p.fillRect(QRectF(0, h - line, w, line), PrintColors::border);
  };
  // The titles stay on the page of the first row below them.
  b.keepWithNext = true;
  return b;
}

Block CategoryHeading(const Printer& pr, const std::string& name) {
  // The 6 pt indent equals the table's side padding, so the name lines up with the item column.
  Block b = Paragraph(pr, pr.shown(name), PrintFont(TypeSize::body, QFont::Bold), PrintColors::text, pr.pt(8),
                      pr.pt(3), pr.pt(6));
  b.keepWithNext = true;
  return b;
}

Block CheckRow(const Printer& pr, const inspect::Check& c, bool striped) {
  const columns col = columnsFor(pr);
  const qreal pad = pr.pt(4), gap = pr.pt(1.5), mark = pr.pt(TypeSize::body), markGap = pr.pt(4);
  const TextBox title = pr.box(pr.shown(c.Title), PrintFont(TypeSize::body), col.item);
  // If either reading has a value, both value columns show readings (an empty one as "--").
  // Otherwise the factory column stays empty and the check's own value goes in the read column.
  const bool readings = !c.Factory.Value.empty() || !c.Read.Value.empty();
  const cell factory = readings ? reading(pr, c.Factory, col.value) : cell{};
  const cell read = readings ? reading(pr, c.Read, col.value) : valueOnly(pr, c, col.value);
  // The result text is narrowed by the icon and its gap, which are drawn before it.
  const TextBox result = pr.box(pr.msg(inspect::StatusLabel(c.Status, pr.lang)), PrintFont(TypeSize::body),
                                col.result - mark - markGap);
  // The detail spans from the factory column to the right padding, under the value and result
  // columns.
  const TextBox detail = pr.box(pr.shown(c.Detail), PrintFont(TypeSize::small), pr.width() - col.pad - col.factoryX());

  // The row is as tall as its tallest cell, and the 2.5 pt gap before the detail is added only
  // when there is a detail.
  const qreal rowH = std::max({title.Height(), factory.height(gap), read.height(gap), result.Height()});
  const qreal detailY = pad + rowH + (detail.Height() > 0 ? pr.pt(2.5) : 0);
  Block b;
  b.height = detailY + detail.Height() + pad;
  // Every text box records its lines at the same offsets the paint uses, so a page break never
  // cuts through a line.
  for (const TextBox* t : {&title, &factory.value, &read.value, &result}) t->AddLines(b.lines, pad);
  factory.date.AddLines(b.lines, pad + factory.dateY(gap));
  read.date.AddLines(b.lines, pad + read.dateY(gap));
  detail.AddLines(b.lines, detailY);

  const QColor statusColor = StatusColor(c.Status);
  const QString icon = StatusIconName(c.Status);
  const qreal w = pr.width(), h = b.height;
  b.paint = [=](QPainter& p) {
    // Striped rows get a very light tint of the text colour across the whole row.
    if (striped) p.fillRect(QRectF(0, 0, w, h), Translucent(PrintColors::text, 0.035));
    title.Draw(p, QPointF(col.pad, pad), PrintColors::text);
    for (const auto& [value, x] : {std::pair{&factory, col.factoryX()}, std::pair{&read, col.readX()}}) {
      value->value.Draw(p, QPointF(x, pad), value->color);
      value->date.Draw(p, QPointF(x, pad + value->dateY(gap)), PrintColors::muted);
    }
    // The status icon is centred on the first line of the result text and takes the status colour,
    // as the result text does.
    DrawIcon(p, icon, statusColor, QRectF(col.resultX(), pad + (result.FirstLineHeight() - mark) / 2, mark, mark));
    result.Draw(p, QPointF(col.resultX() + mark + markGap, pad), statusColor);
    detail.Draw(p, QPointF(col.factoryX(), detailY), PrintColors::muted);
  };
  return b;
}

}  // namespace gui
