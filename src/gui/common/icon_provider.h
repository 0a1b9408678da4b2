// The window's line icons in any colour: QML asks for
// "image://icon/<name>/<rrggbb>" (or <aarrggbb>) and gets icons/<name>.svg
// drawn in that colour at the requested size. Recolouring at the source
// needs no shader effect, which the software renderer would not draw.
#pragma once

#include <QQuickImageProvider>

namespace gui {

class IconProvider : public QQuickImageProvider {
 public:
  IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  // An empty image for an unknown name or a colour that does not parse.
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace gui
