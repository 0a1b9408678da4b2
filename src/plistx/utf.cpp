/*
 * Converts text between UTF-8 and UTF-16 code units and tests text for pure ASCII. DecodeUTF8
 * reads one sequence and rejects malformed, overlong, out-of-range and surrogate forms.
 * AppendUTF16 builds on DecodeUTF8, and AppendUTF16BE builds on AppendUTF8. Both conversions put
 * U+FFFD where the input cannot be carried over.
 */
#include "plistx/utf.h"

#include <cstring>

namespace plistx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

size_t DecodeUTF8(std::string_view s, char32_t& cp) {
  auto b0 = static_cast<uint8_t>(s[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // The lead byte sets the sequence length, the smallest code point that length may encode, and
  // its own payload bits. For C3 A9: len 2, cp 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at
  // least 0x80 and so accepted.
  size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    // A continuation byte (10xxxxxx) or a byte of F8 or above cannot start a sequence.
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<uint8_t>(s[i]);
    if (!isContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum check rejects overlong forms, so C0 80 decodes to 0 and fails. The other checks
  // reject values above U+10FFFF and UTF-16 surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUTF16BE(std::string& out, const uint8_t* p, size_t units) {
  auto unit = [p](size_t i) { return static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]); };
  for (size_t i = 0; i < units; ++i) {
    char32_t u = unit(i);
    // A high surrogate followed by a low one forms one code point. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A low surrogate, or a high surrogate that is not followed by a low one, gets the replacement
    // character.
    AppendUTF8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
}

void AppendUTF16(std::vector<char16_t>& out, std::string_view s) {
  while (!s.empty()) {
    char32_t cp;
    size_t len = DecodeUTF8(s, cp);
    // Each malformed byte becomes one U+FFFD and is consumed alone, so the loop always advances.
    if (len == 0) {
      cp = kReplacement;
      len = 1;
    }
    s.remove_prefix(len);
    // Code points above the BMP are split into a high and a low surrogate.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
}

bool IsASCII(std::string_view s) {
  // Eight bytes at a time: long keys and values are almost always ASCII.
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    // memcpy reads the eight bytes without any alignment requirement, and the mask tests the top
    // bit of every byte at once.
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<uint8_t>(s[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace plistx
