/*
 * Lays out label-and-value fields as grid rows for the page flow. FieldRows walks the fields in
 * order, asks fitsHalf whether a value's widest word fits a half row's value column, pairs fitting
 * fields two to a row and gives each other field a whole row. fieldRow sizes its cells with the
 * same grid from gridFor, so the fit test and the drawing agree.
 */
#include "gui/pdf/field_rows.h"

#include <QFontMetricsF>
#include <QPainter>

#include "gui/pdf/blocks.h"

namespace gui {
namespace {

// The grid's measures: two fields a row, each a label and its value.
struct grid {
  qreal between, half, labelWidth, gap;
  qreal valueWidth() const { return half - labelWidth - gap; }
};

grid gridFor(const Printer& pr) {
  grid g{pr.pt(18), 0, 0, pr.pt(8)};
  // For a width of 500 units at one unit per point: half = (500 - 18) / 2 = 241, label 96.4, value
  // column 241 - 96.4 - 8 = 136.6.
  g.half = (pr.width() - g.between) / 2;
  g.labelWidth = g.half * 0.4;
  return g;
}

bool fitsHalf(const Printer& pr, const inspect::Field& f) {
  const QFontMetricsF metrics(PrintFont(TypeSize::body), pr.area.device);
  const qreal room = gridFor(pr).valueWidth();
  // Each word is measured in the same body font the value box is laid out in.
  for (const QString& word : pr.shown(f.Value).split(u' ', Qt::SkipEmptyParts)) {
    if (metrics.horizontalAdvance(word) > room) return false;
  }
  return true;
}

// Two fields side by side, one in the left half, or one across the whole
// width (wide).
Block fieldRow(const Printer& pr, const std::vector<const inspect::Field*>& fields, bool wide) {
  const grid g = gridFor(pr);
  const qreal pad = pr.pt(3), line = pr.pt(0.4), cellWidth = wide ? pr.width() : g.half;
  struct cell {
    TextBox label, value;
    qreal x;
  };
  std::vector<cell> cells;
  for (size_t i = 0; i < fields.size(); ++i) {
    cells.push_back({pr.box(pr.shown(fields[i]->Label), PrintFont(TypeSize::note), g.labelWidth),
                     pr.box(pr.shown(fields[i]->Value), PrintFont(TypeSize::body), cellWidth - g.labelWidth - g.gap),
                     qreal(i) * (g.half + g.between)});
  }
  Block b;
  // The row is as tall as its tallest label or value, plus padding above and below.
  for (const cell& c : cells) b.height = std::max(b.height, pad + std::max(c.label.Height(), c.value.Height()) + pad);
  for (const cell& c : cells) {
    c.label.AddLines(b.lines, pad);
    c.value.AddLines(b.lines, pad);
  }
  const qreal h = b.height, valueX = g.labelWidth + g.gap;
  // The cells are captured by copy, so painting still works after this function returns.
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

}  // namespace

std::vector<Block> FieldRows(const Printer& pr, const std::vector<inspect::Field>& fields) {
  std::vector<Block> rows;
  const inspect::Field* pending = nullptr;  // a left half waiting for its right
  for (const inspect::Field& f : fields) {
    const bool half = fitsHalf(pr, f);
    if (half && pending) {
      rows.push_back(fieldRow(pr, {pending, &f}, false));
      pending = nullptr;
    } else if (half) {
      pending = &f;
    } else {
      // A waiting left half gets a row alone first, so the fields keep their order.
      if (pending) rows.push_back(fieldRow(pr, {pending}, false));
      pending = nullptr;
      rows.push_back(fieldRow(pr, {&f}, true));
    }
  }
  // An odd last half-width field gets a row of its own.
  if (pending) rows.push_back(fieldRow(pr, {pending}, false));
  return rows;
}

}  // namespace gui
