/*
 * Chooses which language form of a Text to show, with fallback.
 */
#include "devtable/text.h"

namespace devtable {

std::string Text::In(std::string_view lang) const {
  if (lang.starts_with("zh") && !Zh.empty()) return Zh;
  if (!En.empty()) return En;
  return Zh;
}

}  // namespace devtable
