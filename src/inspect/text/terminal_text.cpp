/*
 * Walks a text one UTF-8 character at a time, copying plain characters as they are. Backslashes,
 * steering characters and bytes that do not decode are written as visible escapes instead; steers
 * decides which characters count as steering and appendEscape writes them. After kMaxTerminalChars
 * input characters the output stops with "…".
 */
#include "inspect/text/terminal_text.h"

#include <fmt/format.h>

#include <algorithm>

#include "plistx/utf.h"

namespace inspect {
namespace {

bool steers(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x200e || cp == 0x200f || cp == 0x061c || cp == 0x2028 ||
         cp == 0x2029 || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

void appendEscape(std::string& out, char32_t cp) {
  switch (cp) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (cp < 0x80) {
    out += fmt::format("\\x{:02x}", static_cast<unsigned>(cp));
  } else {
    out += fmt::format("\\u{:04x}", static_cast<unsigned>(cp));
  }
}

}  // namespace

std::string TerminalSafe(std::string_view s) {
  std::string out;
  out.reserve(std::min(s.size(), 4 * kMaxTerminalChars));
  for (size_t chars = 0; !s.empty(); ++chars) {
    // The count is of input characters, escaped ones included, so the cut falls after exactly 4096
    // characters, however long their escapes are.
    if (chars == kMaxTerminalChars) {
      out += "…";
      break;
    }
    char32_t cp = 0;
    size_t n = plistx::DecodeUTF8(s, cp);
    if (n == 0) {
      // A byte that does not decode is written with its value, and exactly one byte is consumed.
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s.front()));
      n = 1;
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (steers(cp)) {
      appendEscape(out, cp);
    } else {
      out.append(s.substr(0, n));
    }
    s.remove_prefix(n);
  }
  return out;
}

}  // namespace inspect
