// Plain text wrapped to a width for a printed page. Every text, the
// catalogue's and the device's alike, is laid out as the characters it
// holds: nothing is read as markup.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "gui/pdf/page_flow.h"

class QPaintDevice;

namespace gui {

class TextBox {
 public:
  TextBox() = default;
  // text broken into lines no wider than width, at word boundaries where it
  // can be and anywhere where a word is wider than the line (a long serial
  // number), measured for device. colors gives stretches of the text their
  // own colour; the rest is drawn in the colour Draw is given.
  TextBox(const QString& text, const QFont& font, qreal width, QPaintDevice* device,
          const QList<QTextLayout::FormatRange>& colors = {});

  qreal Height() const { return m_height; }
  // The first line's height; 0 for an empty text.
  qreal FirstLineHeight() const;
  // The widest line's width.
  qreal NaturalWidth() const { return m_naturalWidth; }
  // Adds the lines' spans to lines, moved down by top.
  void AddLines(std::vector<LineSpan>& lines, qreal top) const;
  // Draws the text in color with its top-left corner at topLeft; with a clip
  // set, only the lines inside it.
  void Draw(QPainter& painter, QPointF topLeft, const QColor& color) const;

 private:
  std::shared_ptr<const QTextLayout> m_layout;
  qreal m_height = 0;
  qreal m_naturalWidth = 0;
};

}  // namespace gui
