// Device texts counted and indexed by character (UTF-8 code point) rather
// than by byte, so that a stray non-ASCII character in a serial or an IMEI
// is one character, as a person reading it would count.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace inspect {

// The characters of s, each as its bytes; a malformed byte stands alone.
std::vector<std::string_view> Runes(std::string_view s);

// The number of characters in s.
size_t RuneCount(std::string_view s);

}  // namespace inspect
