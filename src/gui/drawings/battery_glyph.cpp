/*
 * Paints the battery from its properties; each change fires looksChanged, which schedules a
 * repaint. paint sizes the terminal, body and fill from the item's height and width, and
 * FillColors picks the gradient's ends by level.
 */
#include "gui/drawings/battery_glyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace gui {
namespace {

constexpr qreal kLowLevel = 0.2;  // at or below, the fill is a warning
constexpr qreal kTerminalGap = 3;
constexpr qreal kBodyInsetY = 4;
constexpr qreal kFillInset = 5;

void roundedRect(QPainter* p, const QRectF& r, qreal radius) {
  // Caps the radius at half the shorter side and turns a negative radius into 0, as radius -
  // kFillInset gives when h is under 30 (h / 6 - 5).
  const qreal limit = std::min(r.width(), r.height()) / 2;
  p->drawRoundedRect(r, std::clamp(radius, 0.0, limit), std::clamp(radius, 0.0, limit));
}

}  // namespace

QColor WithAlpha(QColor c, qreal p) {
  // Multiplies rather than sets, so a colour that is already translucent stays proportionally
  // fainter: alpha 0.5 with p 0.18 gives 0.09.
  c.setAlphaF(float(c.alphaF() * p));
  return c;
}

BatteryGlyph::BatteryGlyph(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &BatteryGlyph::looksChanged, this, [this] { update(); });
}

std::pair<QColor, QColor> BatteryGlyph::FillColors() const {
  // 0.2 itself counts as low; a negative level never does, though paint draws no fill for it.
  if (m_level >= 0 && m_level <= kLowLevel) return {m_warning, m_warning};
  return {m_accent, m_success};
}

void BatteryGlyph::paint(QPainter* p) {
  const qreal w = width();
  const qreal h = height();
  if (w <= 0 || h <= 0) return;
  p->setRenderHint(QPainter::Antialiasing);
  // With h = 42: the terminal is 4 wide and 13.02 tall, the radius is 7, and the body gets the
  // rest of the width after the 3 gap.
  const qreal terminalWidth = h / 10.5;
  const qreal bodyWidth = w - terminalWidth - kTerminalGap;
  const qreal radius = h / 6;

  p->setPen(Qt::NoPen);
  p->setBrush(WithAlpha(m_text, 0.18));
  const qreal terminalHeight = 0.31 * h;
  roundedRect(p, QRectF(bodyWidth + kTerminalGap, (h - terminalHeight) / 2, terminalWidth, terminalHeight), 3);

  const QRectF body(0, kBodyInsetY, bodyWidth, h - 2 * kBodyInsetY);
  p->setBrush(WithAlpha(m_text, 0.06));
  p->setPen(QPen(WithAlpha(m_text, 0.14), 1.5));
  roundedRect(p, body, radius);

  if (m_level <= 0) return;
  const QRectF fill(body.left() + kFillInset, body.top() + kFillInset,
                    (body.width() - 2 * kFillInset) * std::min<qreal>(m_level, 1), body.height() - 2 * kFillInset);
  if (fill.width() <= 0 || fill.height() <= 0) return;
  const auto [from, to] = FillColors();
  QLinearGradient gradient(fill.topLeft(), fill.topRight());  // 90°: left to right
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  p->setPen(Qt::NoPen);
  p->setBrush(gradient);
  roundedRect(p, fill, radius - kFillInset);
  p->setBrush(WithAlpha(Qt::white, 0.18));
  // The highlight covers the top 40 % of the fill with the same corner radius.
  roundedRect(p, QRectF(fill.topLeft(), QSizeF(fill.width(), 0.4 * fill.height())), radius - kFillInset);
}

}  // namespace gui
