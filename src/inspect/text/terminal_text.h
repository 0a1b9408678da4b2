// Device texts made safe to print on a terminal or to paste into a file.
// A device name or a profile name is chosen by whoever set the phone up: a
// line break in it could forge a report line, an escape sequence could
// repaint the verdict, and a bidirectional override could reorder what is
// read. Such characters are shown as visible escapes instead.
#pragma once

#include <string>
#include <string_view>

namespace inspect {

// s with every character that steers a terminal or the reading order written
// as a visible escape: C0 controls (\n, \t, \x1b, …), DEL (\x7f), C1
// controls (\u0085, \u009b, …), the line and paragraph separators U+2028 and
// U+2029, the direction marks (U+200E, U+200F, U+061C) and the bidirectional
// embeddings, overrides and isolates (U+202A–U+202E, U+2066–U+2069). Bytes
// that are not UTF-8 are written as \xNN, since a lone byte 0x9b is a
// control sequence on 8-bit terminals. A backslash is written as \\, so that
// a name typed with a literal "\n" cannot pose as an escaped line break.
// Texts longer than kMaxTerminalChars characters are cut there and end with
// "…": a device name of megabytes would bury the report.
std::string TerminalSafe(std::string_view s);

inline constexpr size_t kMaxTerminalChars = 4096;

}  // namespace inspect
