#include "gui/pdf/printer.h"

#include "inspect/text/terminal_text.h"

namespace gui {

PrintedText::PrintedText(const inspect::Report& report, IdentifierDisplay identifiers) {
  if (identifiers == IdentifierDisplay::Hidden) m_masker.emplace(report.Identifiers());
}

QString PrintedText::operator()(const std::string& text) const {
  // Masked first, so that an identifier is found whatever surrounds it.
  const std::string masked = m_masker ? m_masker->Apply(QString::fromStdString(text)).toStdString() : text;
  return QString::fromStdString(inspect::TerminalSafe(masked));
}

}  // namespace gui
