// The storage dialog's usage bar: a rounded track with the segments laid
// side by side from the left, each as wide as its share of the total (at
// least 2, so a tiny one still shows) and clipped to the track's rounded
// ends. Painted with QPainter, so every renderer draws it the same.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <vector>

namespace gui {

// Where one segment lies along the bar.
struct BarPiece {
  size_t index;  // of the segment
  double x;
  double width;
  bool operator==(const BarPiece&) const = default;
};

// The pieces of segments of bytes each on a bar width wide for total:
// (bytes / total) × width, widened to 2, each after the one before;
// segments whose share is 0 or less are left out. None for a total of 0 or less.
std::vector<BarPiece> BarPieces(double total, const std::vector<double>& bytes, double width);

class StorageBar : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double total MEMBER m_total NOTIFY looksChanged)
  // [{bytes, color}]
  Q_PROPERTY(QVariantList segments MEMBER m_segments NOTIFY looksChanged)
  Q_PROPERTY(QColor trackColor MEMBER m_track NOTIFY looksChanged)

 public:
  explicit StorageBar(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // The pieces at the bar's present width: [{x, width}] of the segments drawn.
  Q_INVOKABLE QVariantList pieces() const;

 signals:
  void looksChanged();

 private:
  std::vector<BarPiece> layout() const;

  double m_total = 0;
  QVariantList m_segments;
  QColor m_track{Qt::lightGray};
};

}  // namespace gui
