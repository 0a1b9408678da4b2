/*
 * Encodes bytes as padded base64 and decodes base64 text through a 256-entry table, built at
 * compile time. The table maps each byte to its 6-bit value or to a marker for whitespace, padding
 * or invalid input. The decoder takes four valid characters at a time on a fast path. It falls
 * back to one character at a time for whitespace, padding and the tail.
 */
#include "plistx/base64.h"

#include <array>

namespace plistx {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// All three markers are above 63, so any of them makes the decoder's (a|b|c|d) < 64 test fail.
constexpr uint8_t kSkip = 0xFE;   // whitespace
constexpr uint8_t kBad = 0xFF;    // not base64
constexpr uint8_t kPad = 0xFD;    // '='

constexpr std::array<uint8_t, 256> makeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& t : table) t = kBad;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) table[static_cast<uint8_t>(c)] = kSkip;
  table['='] = kPad;
  return table;
}

constexpr std::array<uint8_t, 256> kTable = makeTable();

}  // namespace

void AppendBase64(std::string& out, std::span<const uint8_t> bytes) {
  size_t start = out.size();
  // Every started group of three bytes takes four characters; for example, 4 bytes give (4+2)/3*4
  // = 8 characters.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* p = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    *p++ = kAlphabet[n >> 18];
    *p++ = kAlphabet[(n >> 12) & 63];
    *p++ = kAlphabet[(n >> 6) & 63];
    *p++ = kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // For example, one trailing byte 0x4D gives the indices 19 and 16, so the output is "TQ==".
  uint32_t n = bytes[i] << 16;
  if (rest == 2) n |= bytes[i + 1] << 8;
  *p++ = kAlphabet[n >> 18];
  *p++ = kAlphabet[(n >> 12) & 63];
  *p++ = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
  *p++ = '=';
}

bool DecodeBase64(std::string_view text, Data& out) {
  out.reserve(out.size() + text.size() / 4 * 3);
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0;
  uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  while (i < n) {
    // Four plain characters at once: the body of every line.
    if (count == 0 && i + 4 <= n) {
      uint8_t a = kTable[p[i]], b = kTable[p[i + 1]], c = kTable[p[i + 2]], d = kTable[p[i + 3]];
      // Once padding has been seen, a full group would be data after it, so the slow path handles
      // it and rejects it.
      if ((a | b | c | d) < 64 && !padded) {
        uint32_t group = a << 18 | b << 12 | c << 6 | d;
        out.push_back(static_cast<uint8_t>(group >> 16));
        out.push_back(static_cast<uint8_t>(group >> 8));
        out.push_back(static_cast<uint8_t>(group));
        i += 4;
        continue;
      }
    }
    uint8_t v = kTable[p[i++]];
    if (v == kSkip) continue;
    if (v == kBad) return false;
    if (v == kPad) {
      padded = true;
      continue;
    }
    // For example, "QQ=A" fails at the A, after the = has set padded.
    if (padded) return false;  // data after the padding
    bits = (bits << 6) | v;
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits and give one byte; for example, "QQ" gives 1040 >> 4 =
  // 0x41.
  if (count == 1) return false;  // six bits cannot make a byte
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

}  // namespace plistx
