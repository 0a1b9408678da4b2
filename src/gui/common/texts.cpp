/*
 * Formats catalogue messages for QML: each entry of the argument map becomes a locales::Arg, and
 * all of them go with the current language to locales::Format.
 */
#include "gui/common/texts.h"

#include <cmath>

#include "locales/format.h"

namespace gui {
namespace {

locales::Arg argOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      // JavaScript has only doubles: 3 arrives as 3.0 and must pick "other".
      const double number = value.toDouble();
      // 3.0 becomes 3 and 2.5 stays 2.5. NaN, infinities and magnitudes of 9e15 or more stay
      // doubles, so the conversion stays exact within the range where doubles hold whole numbers.
      if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15) return int64_t(number);
      return number;
    }
    default: return value.toString().toStdString();
  }
}

}  // namespace

QString Texts::get(const QString& key, const QVariantMap& args) const {
  locales::Args converted;
  for (auto it = args.begin(); it != args.end(); ++it) converted.emplace(it.key().toStdString(), argOf(it.value()));
  return QString::fromStdString(locales::Format(m_lang, key.toStdString(), converted));
}

}  // namespace gui
