#include "gui/drawings/health_ring.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gui {
namespace {

constexpr qreal kStroke = 6;
constexpr qreal kInset = 4;  // from the box's edge to the circle's centre line

}  // namespace

HealthRing::HealthRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &HealthRing::looksChanged, this, [this] { update(); });
}

void HealthRing::paint(QPainter* p) {
  const qreal radius = width() / 2 - kInset;
  if (radius <= 0) return;
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(m_track, kStroke));
  p->drawEllipse(circle);
  if (!(m_fraction > 0)) return;
  p->setPen(QPen(m_color, kStroke, Qt::SolidLine, Qt::FlatCap));
  // QPainter counts sixteenths of a degree, anticlockwise from three o'clock.
  const int span = int(std::lround(-std::min<qreal>(m_fraction, 1) * 360 * 16));
  p->drawArc(circle, 90 * 16, span);
}

}  // namespace gui
