// UTF-8 and UTF-16 helpers for the codecs and the String accessor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plistx {

// Decodes one UTF-8 sequence at the start of s (non-empty). Returns its length
// and sets cp, or returns 0 for a malformed, overlong or surrogate sequence.
size_t DecodeUTF8(std::string_view s, char32_t& cp);

// Appends cp encoded as UTF-8.
void AppendUTF8(std::string& out, char32_t cp);

// Appends `units` big-endian UTF-16 code units from p as UTF-8; unpaired
// surrogates become U+FFFD.
void AppendUTF16BE(std::string& out, const uint8_t* p, size_t units);

// Appends s as UTF-16 code units; malformed UTF-8 becomes U+FFFD.
void AppendUTF16(std::vector<char16_t>& out, std::string_view s);

// True when every byte is below 0x80.
bool IsASCII(std::string_view s);

}  // namespace plistx
