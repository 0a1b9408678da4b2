// The languages the window offers, in the picker's order, with their names
// in themselves.
#pragma once

#include <QString>
#include <QStringList>

namespace gui {

// "zh-Hans", "en", "de".
const QStringList& LanguageTags();

// Each tag's name in its own language, from ICU ("中文（简体）", "English",
// "Deutsch"); Qt's names would read "American English".
const QStringList& LanguageNames();

// The index in LanguageTags() of the tag that lang matches closely enough
// (BCP 47 matching), or -1.
int LanguageIndex(const QString& lang);

}  // namespace gui
