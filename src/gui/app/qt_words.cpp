#include "gui/app/qt_words.h"

#include <cstring>

#include "locales/format.h"

namespace gui {
namespace {

// Qt's words by the QML file that says them, and the catalogue's key for each.
struct qtWord {
  const char* context;
  const char* source;
  const char* key;
};

constexpr qtWord kWords[] = {
    {"FileDialog", "File name", "saveDialogFileName"},
    {"FileDialog", "Filter", "saveDialogFormat"},
};

}  // namespace

QString QtWords::translate(const char* context, const char* sourceText, const char*, int) const {
  if (context == nullptr || sourceText == nullptr) return {};
  for (const qtWord& word : kWords) {
    if (std::strcmp(context, word.context) == 0 && std::strcmp(sourceText, word.source) == 0) {
      return QString::fromStdString(locales::Format(m_lang(), word.key));
    }
  }
  return {};  // not one of ours: Qt keeps its own words
}

}  // namespace gui
