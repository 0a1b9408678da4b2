/*
 * Quotes a string for error texts by decoding it as UTF-8 one sequence at a time. Each valid
 * sequence passes through as its original bytes or becomes an escape, and each byte of an invalid
 * sequence becomes \xNN on its own.
 */
#include "base/quote.h"

#include <cstdint>
#include <cstdio>

namespace base {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
size_t decodeRune(std::string_view s, size_t i, uint32_t& rune) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  const uint8_t lead = byte(0);
  size_t len;
  uint32_t min;
  if (lead < 0x80) { rune = lead; return 1; }
  if ((lead & 0xE0) == 0xC0) { len = 2; rune = lead & 0x1F; min = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { len = 3; rune = lead & 0x0F; min = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { len = 4; rune = lead & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off by the end of the string is invalid, so only its lead byte is escaped and
  // decoding resumes at the next byte.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    rune = (rune << 6) | (byte(k) & 0x3F);
  }
  // Rejects overlong forms (0xC0 0x80 decodes to 0, below min 0x80), values above U+10FFFF and
  // UTF-16 surrogates.
  if (rune < min || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return 0;
  return len;
}

void appendHex(std::string& out, const char* format, uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    uint32_t rune = 0;
    const size_t len = decodeRune(s, i, rune);
    if (len == 0) {
      appendHex(out, "\\x%02x", static_cast<uint8_t>(s[i]));
      ++i;
      continue;
    }
    switch (rune) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (rune < 0x20 || rune == 0x7F) appendHex(out, "\\x%02x", rune);
        else if (rune >= 0x80 && rune < 0xA0) appendHex(out, "\\u%04x", rune);
        else out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace base
