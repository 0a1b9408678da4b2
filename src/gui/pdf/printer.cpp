/*
 * Turns a report text into a QString through the terminal-safe escaping.
 */
#include "gui/pdf/printer.h"

#include "inspect/text/terminal_text.h"

namespace gui {

QString PrintedText::operator()(const std::string& text) const {
  return QString::fromStdString(inspect::TerminalSafe(text));
}

}  // namespace gui
