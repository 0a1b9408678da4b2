// The ring beside the battery health: a faint full circle and over it an arc
// from the top, clockwise, over the given fraction. Painted with QPainter,
// so every renderer draws it the same.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace gui {

class HealthRing : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // 0..1; more is drawn as a full ring, 0 or less as none.
  Q_PROPERTY(qreal fraction MEMBER m_fraction NOTIFY looksChanged)
  Q_PROPERTY(QColor color MEMBER m_color NOTIFY looksChanged)
  Q_PROPERTY(QColor trackColor MEMBER m_track NOTIFY looksChanged)

 public:
  explicit HealthRing(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 signals:
  void looksChanged();

 private:
  qreal m_fraction = 0;
  QColor m_color{Qt::green};
  QColor m_track{Qt::lightGray};
};

}  // namespace gui
