/*
 * Converts the QML lists to doubles and builds the health scale. The cycle scale is then built
 * from the health scale's step count, so both scales share one set of grid lines. The plot is
 * sized around the top labels. The grid is drawn with labels on both sides, then the cycle series
 * as squares under the health series as dots, and the day labels last, skipping any that would
 * crowd the one before.
 */
#include "gui/drawings/history_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace gui {
namespace {

constexpr qreal kGap = 8;      // between a scale's labels and the plot
constexpr qreal kInset = 14;   // from the plot's sides to the first and last column
constexpr qreal kDot = 3.5;    // a point's radius

bool present(double v) { return std::isfinite(v); }

// The smallest of 1, 2 and 5 times a power of ten that is at least x (x > 0).
double niceStep(double x) {
  // For x = 37, power is 10 and the loop returns 50; for x = 10 it returns 10.
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= x) return m * power;
  }
  return 10 * power;
}

// Draws one series as a line through its present points, broken where one
// is missing, with a marker on each point.
void drawSeries(QPainter* p, const std::vector<std::optional<QPointF>>& points, const QColor& color, bool square) {
  p->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  QPainterPath line;
  // Tells whether the path has a point to continue from; a missing point ends the segment, so the
  // next present one starts a new subpath.
  bool drawing = false;
  for (const auto& point : points) {
    if (!point) {
      drawing = false;
      continue;
    }
    if (drawing) line.lineTo(*point);
    else line.moveTo(*point);
    drawing = true;
  }
  p->drawPath(line);
  // The markers go on after the series' whole line, so that line never crosses them.
  p->setPen(Qt::NoPen);
  p->setBrush(color);
  for (const auto& point : points) {
    if (!point) continue;
    if (square) p->drawRect(QRectF(point->x() - kDot, point->y() - kDot, 2 * kDot, 2 * kDot));
    else p->drawEllipse(*point, kDot, kDot);
  }
}

QString number(double v) { return QString::number(v, 'f', 0); }

}  // namespace

ChartScale HealthScale(const std::vector<double>& health) {
  // Starting both at 100 keeps 100 in range, so the top is at least 100 even when every value is
  // lower or none is present.
  double low = 100, high = 100;
  for (double h : health) {
    if (!present(h)) continue;
    low = std::min(low, h);
    high = std::max(high, h);
  }
  ChartScale scale;
  scale.High = std::ceil(high / 10) * 10;
  // Subtracting 1 leaves room below the lowest value: a low of 80 gives 70, not 80.
  scale.Low = std::max(0.0, std::floor((low - 1) / 10) * 10);
  const double span = scale.High - scale.Low;
  scale.Step = span <= 20 ? 5 : span <= 50 ? 10 : 20;
  // Lowers Low to a whole number of steps below High: High 100 and Low 30 give span 70, Step 20,
  // Low 20 and Steps 4.
  scale.Low = scale.High - std::ceil(span / scale.Step) * scale.Step;
  scale.Steps = int(std::lround((scale.High - scale.Low) / scale.Step));
  return scale;
}

ChartScale CycleScale(const std::vector<double>& cycles, int steps) {
  double high = 0;
  for (double c : cycles) high = std::max(high, c);
  ChartScale scale;
  scale.Steps = std::max(1, steps);
  // A highest count of 730 over 4 steps gives 182.5, then niceStep 200 and High 800; with no count
  // above 0 the scale runs from 0 to Steps in steps of 1.
  scale.Step = high > 0 ? niceStep(high / scale.Steps) : 1;
  scale.High = scale.Step * scale.Steps;
  return scale;
}

HistoryChart::HistoryChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &HistoryChart::looksChanged, this, [this] { update(); });
}

std::vector<double> HistoryChart::values(const QVariantList& list) const {
  std::vector<double> out;
  for (const QVariant& v : list) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // An entry that does not convert becomes NaN, which present treats as missing.
    out.push_back(ok ? d : std::nan(""));
  }
  return out;
}

void HistoryChart::paint(QPainter* p) {
  const std::vector<double> health = values(m_health);
  std::vector<double> cycles = values(m_cycles);
  for (double& c : cycles) {
    // Negative or NaN counts become NaN, so -1 from the list draws no point.
    if (!(c >= 0)) c = std::nan("");
  }
  const size_t count = std::max(health.size(), cycles.size());
  if (count == 0) return;
  p->setRenderHint(QPainter::Antialiasing);
  p->setFont(m_font);
  const QFontMetricsF metrics(m_font);

  const ChartScale hs = HealthScale(health);
  const ChartScale cs = CycleScale(cycles, hs.Steps);
  // Both margins are sized from the top label of each scale plus the gap.
  const qreal left = metrics.horizontalAdvance(m_percentPattern.arg(number(hs.High))) + kGap;
  const qreal right = metrics.horizontalAdvance(number(cs.High)) + kGap;
  // Room above for the top line's labels, below for the bottom line's and the days under them.
  const QRectF plot(left, metrics.height() / 2, width() - left - right, height() - metrics.height() * 2.5 - kGap);
  // Nothing is drawn when the plot cannot keep kInset on both sides or has no height.
  if (plot.width() <= 2 * kInset || plot.height() <= 0) return;

  // The grid with both scales' labels beside each line.
  for (int i = 0; i <= hs.Steps; ++i) {
    const qreal y = plot.bottom() - plot.height() * i / hs.Steps;
    p->setPen(QPen(m_gridColor, 1));
    p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p->setPen(m_textColor);
    const QRectF row(0, y - metrics.height() / 2, width(), metrics.height());
    // The left label is right-aligned in a box ending kGap left of the plot; the right one starts
    // kGap past it and reads Step × i, since the cycle scale starts at 0.
    p->drawText(row.adjusted(0, 0, -(width() - left + kGap), 0), Qt::AlignRight | Qt::AlignVCenter,
                m_percentPattern.arg(number(hs.Low + hs.Step * i)));
    p->drawText(row.adjusted(plot.right() + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                number(cs.Step * i));
  }

  const auto columnX = [&](size_t i) {
    // A single inspection sits in the middle; otherwise the columns spread evenly between the
    // insets, so three columns on a plot 228 wide starting at 0 fall at 14, 114 and 214.
    if (count == 1) return plot.center().x();
    return plot.left() + kInset + (plot.width() - 2 * kInset) * qreal(i) / qreal(count - 1);
  };
  const auto at = [&](const std::vector<double>& series, size_t i, const ChartScale& scale) -> std::optional<QPointF> {
    if (i >= series.size() || !present(series[i])) return std::nullopt;
    // Maps Low to the plot's bottom and High to its top.
    const qreal y = plot.bottom() - plot.height() * (series[i] - scale.Low) / (scale.High - scale.Low);
    return QPointF(columnX(i), y);
  };
  std::vector<std::optional<QPointF>> healthPoints, cyclePoints;
  for (size_t i = 0; i < count; ++i) {
    healthPoints.push_back(at(health, i, hs));
    cyclePoints.push_back(at(cycles, i, cs));
  }
  // The cycles go first so that the health series is drawn over them.
  drawSeries(p, cyclePoints, m_cyclesColor, true);
  drawSeries(p, healthPoints, m_healthColor, false);

  // The days below, each where it does not run into the one before.
  p->setPen(m_textColor);
  qreal freeFrom = 0;
  for (size_t i = 0; i < count && i < size_t(m_labels.size()); ++i) {
    const QString& label = m_labels[int(i)];
    const qreal w = metrics.horizontalAdvance(label);
    // Each label is centred under its column but kept inside the item. A label that would start
    // before freeFrom (the end of the last drawn label plus 2 × kGap) is skipped, so a dense
    // history shows only every few days.
    const qreal x = std::clamp(columnX(i) - w / 2, 0.0, width() - w);
    if (x < freeFrom) continue;
    p->drawText(QRectF(x, plot.bottom() + metrics.height() / 2 + kGap, w + 1, metrics.height()),
                Qt::AlignLeft | Qt::AlignTop, label);
    freeFrom = x + w + 2 * kGap;
  }
}

}  // namespace gui
