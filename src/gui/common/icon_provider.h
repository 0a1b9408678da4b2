// The window's line icons in any colour: QML asks for
// "image://icon/<name>/<rrggbb>" (or <aarrggbb>) and gets icons/<name>.svg
// drawn in that colour at the requested size. Recolouring at the source
// needs no shader effect, which the software renderer would not draw.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QQuickImageProvider>
#include <QString>

namespace gui {

// The SVG of icons/<name>.svg drawn in color (opaque; the alpha is applied
// when painting), on its 24 × 24 grid; empty for an unknown name. The
// printed report draws its status marks from these too.
QByteArray IconSVG(const QString& name, const QColor& color);

class IconProvider : public QQuickImageProvider {
 public:
  IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  // An empty image for an unknown name or a colour that does not parse.
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace gui
