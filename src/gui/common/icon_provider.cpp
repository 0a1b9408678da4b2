/*
 * IconSVG loads a bundled SVG and replaces each currentColor with the colour's #rrggbb;
 * requestImage splits the colour off the id, renders that SVG into a transparent image and applies
 * the alpha as painting opacity.
 */
#include "gui/common/icon_provider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace gui {
namespace {

constexpr int kGrid = 24;  // every icon is drawn on a 24 × 24 grid

}  // namespace

QByteArray IconSVG(const QString& name, const QColor& color) {
  // Only names of lowercase letters, digits and hyphens that start with a letter pass, so no slash
  // or dot reaches the resource path.
  static const QRegularExpression valid("^[a-z][a-z0-9-]*$");
  if (!valid.match(name).hasMatch()) return {};
  QFile file(":/qt/qml/Tarnwick/icons/" + name + ".svg");
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray svg = file.readAll();
  svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
  return svg;
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const qsizetype slash = id.lastIndexOf('/');
  // The text after the last slash is the colour: "check/ff0000" gives name "check" and #ff0000.
  // With no slash the colour is invalid and the image is empty.
  const QColor color(slash < 0 ? QString() : "#" + id.mid(slash + 1));
  // A zero or negative requested side falls back to the 24-pixel grid. *size is set even when the
  // image comes back empty.
  const QSize out(requestedSize.width() > 0 ? requestedSize.width() : kGrid,
                  requestedSize.height() > 0 ? requestedSize.height() : kGrid);
  if (size) *size = out;
  if (!color.isValid()) return {};
  QSvgRenderer renderer(IconSVG(id.left(slash), color));
  if (!renderer.isValid()) return {};

  QImage image(out, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(color.alphaF());
  renderer.render(&painter);
  return image;
}

}  // namespace gui
