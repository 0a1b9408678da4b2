// The few words Qt's own dialogs show, from the catalogue in the window's
// language: Qt Quick's save dialog (used where the desktop offers none)
// labels its name field and its format list itself, and Qt ships no German
// or Chinese for them. Installed on the application by the main window,
// which has the engine take them again when the language changes.
#pragma once

#include <QString>
#include <QTranslator>

#include <functional>
#include <string>

namespace gui {

class QtWords : public QTranslator {
 public:
  // lang gives the window's language at the moment a word is asked for.
  explicit QtWords(std::function<std::string()> lang) : m_lang(std::move(lang)) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  std::function<std::string()> m_lang;
};

}  // namespace gui
