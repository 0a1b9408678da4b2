/*
 * Builds the printed report's plain blocks. Each block carries its height, the vertical spans of
 * its text lines at their offsets in the block, and a paint function that draws it with the
 * block's top at y = 0. The builders lay text out through the Printer when called, and the paint
 * closures hold copies of those laid-out boxes and figures. Stacked joins two finished blocks into
 * one by shifting the lower one's spans and drawing.
 */
#include "gui/pdf/blocks.h"

#include <QPainter>
#include <QSvgRenderer>

#include "gui/common/icon_provider.h"

namespace gui {

void DrawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& where) {
  // An icon whose SVG fails to load is skipped without any error.
  QSvgRenderer icon(IconSVG(name, color));
  if (icon.isValid()) icon.render(&p, where);
}

Block Paragraph(const Printer& pr, const QString& text, const QFont& font, const QColor& color, qreal before,
                qreal after, qreal indent) {
  const TextBox t = pr.box(text, font, pr.width() - indent);
  Block b;
  // The line spans are recorded after the space before, so they match where the paint draws the
  // text.
  b.height = before + t.Height() + after;
  t.AddLines(b.lines, before);
  b.paint = [t, color, before, indent](QPainter& p) { t.Draw(p, QPointF(indent, before), color); };
  return b;
}

Block Heading(const Printer& pr, const QString& text, const QColor& color) {
  // In points, the rule sits 4 pt below the text and is 0.6 pt thick, with 6 pt below it before
  // the next block.
  const qreal before = pr.pt(16), rule = pr.pt(4), after = pr.pt(6), line = pr.pt(0.6);
  const TextBox t = pr.box(text, PrintFont(TypeSize::heading, QFont::Bold), pr.width());
  Block b;
  b.height = before + t.Height() + rule + after;
  t.AddLines(b.lines, before);
  // The rule is filled upward from ruleY, so its lower edge lies exactly rule below the text.
  const qreal w = pr.width(), ruleY = before + t.Height() + rule;
  b.paint = [t, color, before, w, ruleY, line](QPainter& p) {
    t.Draw(p, QPointF(0, before), color);
    p.fillRect(QRectF(0, ruleY - line, w, line), PrintColors::border);
  };
  b.keepWithNext = true;
  return b;
}

// This must match Marked's mark size (the body type size) and its 6 pt gap, or marked text would
// overflow the line.
qreal MarkedTextWidth(const Printer& pr) { return pr.width() - pr.pt(TypeSize::body) - pr.pt(6); }

Block Marked(const Printer& pr, const QString& icon, const QColor& markColor, const TextBox& text,
             const QColor& color) {
  const qreal mark = pr.pt(TypeSize::body), gap = pr.pt(6), after = pr.pt(4);
  Block b;
  b.height = text.Height() + after;
  text.AddLines(b.lines, 0);
  // The mark is centred on the first line of text, not on the whole block.
  const QRectF markRect(0, (text.FirstLineHeight() - mark) / 2, mark, mark);
  b.paint = [text, icon, markColor, color, markRect, mark, gap](QPainter& p) {
    if (icon.isEmpty()) {
      // No pen, so the dot is only filled and has no outline; its radius is a fifth of the mark
      // size.
      p.setPen(Qt::NoPen);
      p.setBrush(markColor);
      p.drawEllipse(markRect.center(), mark / 5, mark / 5);
    } else {
      DrawIcon(p, icon, markColor, markRect);
    }
    text.Draw(p, QPointF(mark + gap, 0), color);
  };
  return b;
}

Block Bullet(const Printer& pr, const QString& text, const QColor& dotColor) {
  const TextBox t = pr.box(text, PrintFont(TypeSize::body), MarkedTextWidth(pr));
  return Marked(pr, QString(), dotColor, t, PrintColors::text);
}

Block Stacked(const Block& top, const Block& bottom) {
  Block b;
  b.height = top.height + bottom.height;
  b.lines = top.lines;
  // The lower block's line spans are moved down by the upper block's height, so page breaks still
  // see the true line positions.
  for (const auto& [from, to] : bottom.lines) b.lines.emplace_back(from + top.height, to + top.height);
  b.paint = [top, bottom](QPainter& p) {
    top.paint(p);
    // save and restore keep the translation from leaking into anything painted after this block.
    p.save();
    p.translate(0, top.height);
    bottom.paint(p);
    p.restore();
  };
  return b;
}

}  // namespace gui
