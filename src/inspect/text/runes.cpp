/*
 * Splits a string into its UTF-8 characters by repeated DecodeUTF8 calls. A byte that does not
 * decode becomes a one-byte piece of its own, so the pieces join back to the input exactly.
 */
#include "inspect/text/runes.h"

#include "plistx/utf.h"

namespace inspect {

std::vector<std::string_view> Runes(std::string_view s) {
  std::vector<std::string_view> runes;
  while (!s.empty()) {
    char32_t cp = 0;
    size_t n = plistx::DecodeUTF8(s, cp);
    if (n == 0) n = 1;
    runes.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return runes;
}

size_t RuneCount(std::string_view s) { return Runes(s).size(); }

}  // namespace inspect
