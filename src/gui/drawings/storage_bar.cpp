/*
 * Lays out the segments with BarPieces, using each map's bytes and the item's width. The same
 * layout serves both painting and pieces() for QML. Painting fills the rounded track, clips to it,
 * then fills each piece with its segment's colour.
 */
#include "gui/drawings/storage_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <algorithm>

namespace gui {
namespace {

constexpr double kMinWidth = 2;

QColor colorOf(const QVariant& value) {
  // A colour may come as a QColor, or as a string that QColor parses, such as a name or "#rrggbb".
  if (value.metaType() == QMetaType::fromType<QColor>()) return value.value<QColor>();
  return QColor(value.toString());
}

}  // namespace

std::vector<BarPiece> BarPieces(double total, const std::vector<double>& bytes, double width) {
  std::vector<BarPiece> pieces;
  if (!(total > 0)) return pieces;
  double x = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    double w = bytes[i] / total * width;
    if (!(w > 0)) continue;
    // Widening can push the pieces past the width: on a bar 100 wide for a total of 1000, segments
    // of 10 bytes come out 1 wide and become 2. The track's clip hides any overflow.
    w = std::max(w, kMinWidth);
    // index keeps the segment's place in the input, since skipped segments leave gaps.
    pieces.push_back({i, x, w});
    x += w;
  }
  return pieces;
}

StorageBar::StorageBar(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &StorageBar::looksChanged, this, [this] { update(); });
  // The layout depends on the width, so a width change repaints as well.
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

std::vector<BarPiece> StorageBar::layout() const {
  std::vector<double> bytes;
  for (const QVariant& s : m_segments) bytes.push_back(s.toMap().value("bytes").toDouble());
  return BarPieces(m_total, bytes, width());
}

QVariantList StorageBar::pieces() const {
  QVariantList list;
  for (const BarPiece& piece : layout()) {
    list.append(QVariantMap{{"index", qulonglong(piece.index)}, {"x", piece.x}, {"width", piece.width}});
  }
  return list;
}

void StorageBar::paint(QPainter* p) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  p->setRenderHint(QPainter::Antialiasing);
  const qreal radius = std::min(box.width(), box.height()) / 2;
  QPainterPath track;
  track.addRoundedRect(box, radius, radius);
  p->fillPath(track, m_track);
  p->setClipPath(track);
  for (const BarPiece& piece : layout()) {
    const QColor color = colorOf(m_segments[qsizetype(piece.index)].toMap().value("color"));
    p->fillRect(QRectF(piece.x, 0, piece.width, box.height()), color);
  }
}

}  // namespace gui
