/*
 * Lists the three offered tags and their names in their own languages, computed once through ICU.
 * A language is mapped to a picker index by matching it against those tags.
 */
#include "gui/common/languages.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "locales/match.h"

namespace gui {
namespace {

QString autonym(const QString& tag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
  if (U_FAILURE(status)) return tag;
  icu::UnicodeString name;
  locale.getDisplayName(locale, name);
  std::string utf8;
  name.toUTF8String(utf8);
  // A tag ICU cannot parse, or one it gives no name for, is shown as the tag itself.
  return utf8.empty() ? tag : QString::fromStdString(utf8);
}

}  // namespace

const QStringList& LanguageTags() {
  static const QStringList tags{"zh-Hans", "en", "de"};
  return tags;
}

const QStringList& LanguageNames() {
  static const QStringList names = [] {
    QStringList list;
    for (const QString& tag : LanguageTags()) list << autonym(tag);
    return list;
  }();
  return names;
}

int LanguageIndex(const QString& lang) {
  std::vector<std::string> supported;
  for (const QString& tag : LanguageTags()) supported.push_back(tag.toStdString());
  const std::string match = locales::Match({lang.toStdString()}, supported);
  // An empty result from locales::Match means nothing matched closely enough, and gives -1.
  return match.empty() ? -1 : LanguageTags().indexOf(QString::fromStdString(match));
}

}  // namespace gui
