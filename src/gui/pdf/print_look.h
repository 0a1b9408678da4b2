// How the printed report looks: the window's colours, the status marks and
// the fonts, sized in points.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "inspect/checks/status.h"

namespace gui {

// The window's colours (src/gui/qml/common/Theme.qml), so that a status
// prints in the colour it has on screen; a test keeps the two in step.
struct PrintColors {
  static inline const QColor text{0x18, 0x18, 0x1b};
  static inline const QColor muted{0x6b, 0x6b, 0x76};
  static inline const QColor border{0xe4, 0xe4, 0xe7};
  static inline const QColor success{0x16, 0xa3, 0x4a};
  static inline const QColor info{0x3b, 0x82, 0xf6};
  static inline const QColor warning{0xd9, 0x77, 0x06};
  static inline const QColor danger{0xdc, 0x26, 0x26};
};

// The colour of a status: success, info, warning, danger, or muted for
// unknown and any other value.
QColor StatusColor(inspect::Status status);

// The window's icon of a status ("check", "info", "warning", "cross",
// "question").
QString StatusIconName(inspect::Status status);

// c with its opacity set to alpha (0..1).
QColor Translucent(QColor c, qreal alpha);

// The report's type face in a size: DejaVu Sans for Latin text (embedded
// the same on every machine), Chinese characters from an installed CJK face.
QFont PrintFont(qreal points, QFont::Weight weight = QFont::Normal);

}  // namespace gui
