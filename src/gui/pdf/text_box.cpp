#include "gui/pdf/text_box.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace gui {

TextBox::TextBox(const QString& text, const QFont& font, qreal width, QPaintDevice* device,
                 const QList<QTextLayout::FormatRange>& colors) {
  if (text.isEmpty()) return;
  auto layout = std::make_shared<QTextLayout>(text, font, device);
  layout->setFormats(colors);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Left to right whatever the first letter: a device name in a
  // right-to-left script must not move the columns.
  option.setTextDirection(Qt::LeftToRight);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    line.setPosition(QPointF(0, m_height));
    m_height += line.height();
    m_naturalWidth = std::max(m_naturalWidth, line.naturalTextWidth());
  }
  layout->endLayout();
  m_layout = std::move(layout);
}

qreal TextBox::FirstLineHeight() const {
  return m_layout && m_layout->lineCount() > 0 ? m_layout->lineAt(0).height() : 0;
}

void TextBox::AddLines(std::vector<LineSpan>& lines, qreal top) const {
  if (!m_layout) return;
  for (int i = 0; i < m_layout->lineCount(); ++i) {
    const QTextLine line = m_layout->lineAt(i);
    lines.emplace_back(top + line.y(), top + line.y() + line.height());
  }
}

void TextBox::Draw(QPainter& painter, QPointF topLeft, const QColor& color) const {
  if (!m_layout) return;
  painter.setPen(color);
  // Part of a block split across pages is drawn clipped to its page; the
  // lines outside the clip are left out, so that no text is in the PDF
  // twice (hidden text would still be found and copied).
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  for (int i = 0; i < m_layout->lineCount(); ++i) {
    const QTextLine line = m_layout->lineAt(i);
    const QRectF where(topLeft.x(), topLeft.y() + line.y(), std::max<qreal>(line.width(), 1), line.height());
    if (clip.isNull() || clip.intersects(where)) line.draw(&painter, topLeft);
  }
}

}  // namespace gui
