// The history view's chart: a device's battery health (left scale, in
// percent) and cycle count (right scale) over its inspections, oldest on
// the left, one evenly spaced column per inspection with its day below.
// Both scales share the grid lines. A missing value breaks its line.
// Painted with QPainter, so every renderer draws it the same.
#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace gui {

// A scale from Low to High in Steps intervals of Step each.
struct ChartScale {
  double Low = 0;
  double High = 0;
  double Step = 1;
  int Steps = 1;
  bool operator==(const ChartScale&) const = default;
};

// The health scale for these values (NaN for none): up to 100, or above
// when a value is, down to a multiple of ten below the lowest value, in
// steps of 5, 10 or 20.
ChartScale HealthScale(const std::vector<double>& health);

// The cycle scale for these counts (below 0 for none): from 0 in steps
// intervals of 1, 2 or 5 times a power of ten, covering the highest count.
ChartScale CycleScale(const std::vector<double>& cycles, int steps);

class HistoryChart : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // One entry per inspection, oldest first: the health in percent (NaN for none).
  Q_PROPERTY(QVariantList health MEMBER m_health NOTIFY looksChanged)
  // The cycle count (below 0 for none).
  Q_PROPERTY(QVariantList cycles MEMBER m_cycles NOTIFY looksChanged)
  // The day of each inspection.
  Q_PROPERTY(QStringList labels MEMBER m_labels NOTIFY looksChanged)
  // How a percentage is written, with %1 for the number ("%1%", "%1 %").
  Q_PROPERTY(QString percentPattern MEMBER m_percentPattern NOTIFY looksChanged)
  Q_PROPERTY(QFont font MEMBER m_font NOTIFY looksChanged)
  Q_PROPERTY(QColor healthColor MEMBER m_healthColor NOTIFY looksChanged)
  Q_PROPERTY(QColor cyclesColor MEMBER m_cyclesColor NOTIFY looksChanged)
  Q_PROPERTY(QColor gridColor MEMBER m_gridColor NOTIFY looksChanged)
  Q_PROPERTY(QColor textColor MEMBER m_textColor NOTIFY looksChanged)

 public:
  explicit HistoryChart(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 signals:
  void looksChanged();

 private:
  std::vector<double> values(const QVariantList& list) const;

  QVariantList m_health;
  QVariantList m_cycles;
  QStringList m_labels;
  QString m_percentPattern = "%1%";
  QFont m_font;
  QColor m_healthColor{Qt::darkGreen};
  QColor m_cyclesColor{Qt::darkBlue};
  QColor m_gridColor{Qt::lightGray};
  QColor m_textColor{Qt::gray};
};

}  // namespace gui
