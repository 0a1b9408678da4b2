/*
 * Keeps the window's language between runs under one QSettings key: SaveLanguage stores any tag,
 * SavedLanguage returns it only while the catalogue lists it, and StartingLanguage prefers -lang,
 * then the saved tag.
 */
#include "gui/app/saved_language.h"

#include <QSettings>

#include <algorithm>

#include "locales/format.h"

namespace gui {
namespace {

constexpr const char* kKey = "window/language";

}  // namespace

std::string SavedLanguage() {
  const std::string saved = QSettings().value(kKey).toString().toStdString();
  const std::vector<std::string>& known = locales::Languages();
  // A missing or unlisted value gives "", which StartingLanguage treats as nothing saved.
  return std::find(known.begin(), known.end(), saved) != known.end() ? saved : std::string();
}

void SaveLanguage(const std::string& lang) { QSettings().setValue(kKey, QString::fromStdString(lang)); }

std::string StartingLanguage(const std::string& lang, LanguageSource source) {
  if (source == LanguageSource::Flag) return lang;
  const std::string saved = SavedLanguage();
  return saved.empty() ? lang : saved;
}

}  // namespace gui
