/*
 * Implements the joining rule as a left-to-right fold of the non-empty texts through the join
 * callback.
 */
#include "locales/join.h"

namespace locales {

std::string Fold(const JoinFunc& join, const std::vector<std::string>& texts) {
  std::string result;
  bool started = false;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    // The first non-empty text starts the result unchanged, so no separator comes before it.
    result = started ? join(result, text) : text;
    started = true;
  }
  return result;
}

}  // namespace locales
