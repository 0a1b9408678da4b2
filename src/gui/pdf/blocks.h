// The kinds of block the printed report is made of, apart from its tables:
// paragraphs, headings, marked lines, and one block on top of another.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "gui/pdf/page_flow.h"
#include "gui/pdf/print_look.h"
#include "gui/pdf/printer.h"
#include "gui/pdf/text_box.h"

namespace gui {

// Type sizes in points.
struct TypeSize {
  static constexpr qreal body = 9;
  static constexpr qreal small = 7.5;
  static constexpr qreal note = 8;
  static constexpr qreal title = 17;
  static constexpr qreal heading = 11.5;
  static constexpr qreal verdict = 13;
};

// Draws the window's icon name in color into where.
void DrawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& where);

// text across the width, with space before and after it (device units).
Block Paragraph(const Printer& pr, const QString& text, const QFont& font, const QColor& color, qreal before,
                qreal after, qreal indent = 0);

// A part's title with a rule below it; it never ends a page.
Block Heading(const Printer& pr, const QString& text, const QColor& color = PrintColors::text);

// The width left for the text of a marked line.
qreal MarkedTextWidth(const Printer& pr);

// A text with a mark before its first line: the icon (a status icon), or a
// dot when icon is empty. text was laid out for MarkedTextWidth.
Block Marked(const Printer& pr, const QString& icon, const QColor& markColor, const TextBox& text,
             const QColor& color);

// A list item: a dot in dotColor and the text.
Block Bullet(const Printer& pr, const QString& text, const QColor& dotColor);

// top drawn above bottom, as one block.
Block Stacked(const Block& top, const Block& bottom);

}  // namespace gui
