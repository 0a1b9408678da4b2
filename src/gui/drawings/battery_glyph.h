// The battery drawn in the battery dialog: a rounded body with its terminal
// at the right end, filled from the left as far as the charge level with a
// gradient from the accent to the success colour (both warning at 20 % or
// less) under a soft highlight. Painted with QPainter, so every renderer
// draws it the same, the software one included.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace gui {

class BatteryGlyph : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The charge level as a fraction (1 = full); 0 or less draws no fill.
  Q_PROPERTY(qreal level MEMBER m_level NOTIFY looksChanged)
  Q_PROPERTY(QColor textColor MEMBER m_text NOTIFY looksChanged)
  Q_PROPERTY(QColor accentColor MEMBER m_accent NOTIFY looksChanged)
  Q_PROPERTY(QColor successColor MEMBER m_success NOTIFY looksChanged)
  Q_PROPERTY(QColor warningColor MEMBER m_warning NOTIFY looksChanged)

 public:
  explicit BatteryGlyph(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // The two ends of the fill's gradient for a level.
  std::pair<QColor, QColor> FillColors() const;

 signals:
  void looksChanged();

 private:
  qreal m_level = 0;
  QColor m_text{Qt::black};
  QColor m_accent{Qt::blue};
  QColor m_success{Qt::green};
  QColor m_warning{Qt::yellow};
};

// c with its alpha multiplied by p (0..1).
QColor WithAlpha(QColor c, qreal p);

}  // namespace gui
