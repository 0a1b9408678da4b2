/*
 * Sends copies to the system clipboard, or to one that SetClipboard put in place, and counts a
 * copy as done only when reading back returns the same text.
 */
#include "gui/common/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace gui {
namespace {

class SystemClipboard : public Clipboard {
 public:
  void SetText(const QString& text) override {
    if (QClipboard* board = QGuiApplication::clipboard()) board->setText(text);
  }
  QString Text() const override {
    QClipboard* board = QGuiApplication::clipboard();
    // With no clipboard an empty text comes back, so CopyText fails for any non-empty copy.
    return board != nullptr ? board->text() : QString();
  }
};

Clipboard* g_replacement = nullptr;

}  // namespace

Clipboard& CurrentClipboard() {
  static SystemClipboard system;
  return g_replacement != nullptr ? *g_replacement : system;
}

void SetClipboard(Clipboard* clipboard) { g_replacement = clipboard; }

bool CopyText(const QString& text) {
  Clipboard& board = CurrentClipboard();
  board.SetText(text);
  return board.Text() == text;
}

}  // namespace gui
