#include "gui/pdf/print_look.h"

#include <QStringList>

namespace gui {

QColor StatusColor(inspect::Status status) {
  switch (status) {
    case inspect::Status::Pass: return PrintColors::success;
    case inspect::Status::Info: return PrintColors::info;
    case inspect::Status::Warn: return PrintColors::warning;
    case inspect::Status::Fail: return PrintColors::danger;
    default: return PrintColors::muted;
  }
}

QString StatusIconName(inspect::Status status) {
  switch (status) {
    case inspect::Status::Pass: return QStringLiteral("check");
    case inspect::Status::Info: return QStringLiteral("info");
    case inspect::Status::Warn: return QStringLiteral("warning");
    case inspect::Status::Fail: return QStringLiteral("cross");
    default: return QStringLiteral("question");
  }
}

QColor Translucent(QColor c, qreal alpha) {
  c.setAlphaF(float(alpha));
  return c;
}

QFont PrintFont(qreal points, QFont::Weight weight) {
  QFont font;
  // Families are tried in order for each character: Latin letters and
  // digits come from the first, Chinese characters from the first CJK face
  // installed (Debian's fonts-wqy-microhei is the one the package needs).
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setWeight(weight);
  // Unhinted, as a PDF is scaled by whoever reads it; and without the
  // ligatures Latin text does not need, so that "Off" is found and copied
  // as "Off" and not as the single glyph "ﬀ".
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

}  // namespace gui
