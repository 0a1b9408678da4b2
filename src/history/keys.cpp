/*
 * Normalises device identifiers for storage and lookup. NormalizedKey trims whitespace, drops a 0x
 * before hexadecimal digits and upper-cases the result. SearchKeys collects the distinct
 * normalised identities, adding the ECID's decimal and 16-digit hexadecimal forms. DeviceIdentity
 * picks the ECID, then the serial, as a device's identity. StoredText replaces invalid UTF-8 and
 * NUL characters before the text is stored.
 */
#include "history/keys.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "plistx/utf.h"

namespace history {
namespace {

bool isHex(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// An ECID given in hexadecimal as a number; none when it is not a
// hexadecimal number of 64 bits.
std::optional<uint64_t> ecidNumber(std::string_view hex) {
  uint64_t value = 0;
  // The whole text must be consumed, and a value above 64 bits fails as out of range.
  auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (hex.empty() || error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  return value;
}

void addKey(std::vector<std::string>& keys, std::string key) {
  // Empty keys and repeats are skipped, and first-seen order is kept.
  if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) return;
  keys.push_back(std::move(key));
}

}  // namespace

std::string NormalizedKey(std::string_view key) {
  const size_t first = key.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // Trims the same whitespace set from the end; the check above guarantees at least one character
  // remains.
  key = key.substr(first, key.find_last_not_of(" \t\r\n") - first + 1);
  // The prefix is dropped only when hexadecimal digits follow it, so "0xzz" stays and becomes
  // "0XZZ".
  if ((key.starts_with("0x") || key.starts_with("0X")) && isHex(key.substr(2))) key.remove_prefix(2);
  std::string out(key);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> SearchKeys(const DeviceKeys& device) {
  std::vector<std::string> keys;
  addKey(keys, NormalizedKey(device.UDID));
  addKey(keys, NormalizedKey(device.Serial));
  addKey(keys, NormalizedKey(device.IMEI));
  addKey(keys, NormalizedKey(device.IMEI2));
  const std::string ecid = NormalizedKey(device.ECID);
  addKey(keys, ecid);
  // For example, ECID "1A" also adds "26" and "000000000000001A".
  if (std::optional<uint64_t> number = ecidNumber(ecid)) {
    addKey(keys, fmt::format("{}", *number));
    addKey(keys, fmt::format("{:016X}", *number));  // as the UDID of an A12 or later holds it
  }
  return keys;
}

std::string DeviceIdentity(const DeviceKeys& device) {
  // The "ecid:" and "serial:" prefixes keep an ECID and a serial with the same text from being
  // taken for the same identity.
  if (std::string ecid = NormalizedKey(device.ECID); !ecid.empty()) return "ecid:" + ecid;
  if (std::string serial = NormalizedKey(device.Serial); !serial.empty()) return "serial:" + serial;
  return {};
}

std::string StoredText(std::string_view text) {
  // Text that is ASCII without NUL is returned as it is, skipping the decode.
  if (plistx::IsASCII(text) && text.find('\0') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    const size_t length = plistx::DecodeUTF8(text, cp);
    // An invalid sequence or a NUL becomes U+FFFD; when DecodeUTF8 consumes nothing, one byte is
    // skipped so the loop always advances.
    plistx::AppendUTF8(out, length == 0 || cp == 0 ? U'\uFFFD' : cp);
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

}  // namespace history
