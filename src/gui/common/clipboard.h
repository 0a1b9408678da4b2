// Copying text to the system clipboard. Qt's clipboard reports nothing when
// it does not take a text (no clipboard on the platform, another program
// holding it), so a copy is read back before it counts as done.
#pragma once

#include <QString>

namespace gui {

// A place texts are copied to: the system clipboard, or a stand-in in tests.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const QString& text) = 0;
  virtual QString Text() const = 0;
};

// The clipboard copies go to: the system's unless SetClipboard put another in place.
Clipboard& CurrentClipboard();
// Puts clipboard in place of the system's; null puts the system's back. The
// caller keeps it alive while it is in place.
void SetClipboard(Clipboard* clipboard);

// Writes text to the current clipboard and reads it back: true only when the
// clipboard now holds exactly that text.
bool CopyText(const QString& text);

}  // namespace gui
