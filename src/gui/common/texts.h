// Catalogue texts for QML: App.texts.get("key") or
// App.texts.get("key", {name: value}), in the window's language. App
// announces a new language through its texts property, so every binding
// that calls get() is evaluated again.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace gui {

class Texts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use App.texts")

 public:
  explicit Texts(std::string lang, QObject* parent = nullptr) : QObject(parent), m_lang(std::move(lang)) {}

  // The message key in the current language. Whole numbers among args
  // count as integers (plural forms); other numbers as decimals; anything
  // else as text.
  Q_INVOKABLE QString get(const QString& key, const QVariantMap& args = {}) const;

  void SetLanguage(std::string lang) { m_lang = std::move(lang); }

 private:
  std::string m_lang;
};

}  // namespace gui
