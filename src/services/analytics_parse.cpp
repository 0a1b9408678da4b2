#include "services/analytics_parse.h"

#include <re2/re2.h>
#include <string.h>

#include <charconv>
#include <string_view>

namespace services {

namespace {

constexpr std::string_view kEntryStart = "last_value_";

// Logs are bytes, not necessarily UTF-8; every pattern here is ASCII, so
// Latin-1 matches the same entries without tripping over stray bytes.
RE2::Options byteOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_log_errors(false);
  return options;
}

// The entry pattern without its optional opening quote. Run anchored at a
// "last_value_" it matches exactly where the full pattern does: a quote just
// before the name only moves the match start, never the groups.
const RE2& anchoredEntry() {
  static const RE2 re(std::string(kValueEntryPattern).substr(2), byteOptions());
  return re;
}

const RE2& plainEntry() {
  static const RE2 re(kValueEntryPattern, byteOptions());
  return re;
}

const RE2& batteryName() {
  static const RE2 re(kBatteryNamePattern, byteOptions());
  return re;
}

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the run of name characters that starts at from.
size_t endOfName(const char* text, size_t from, size_t size) {
  while (from < size && isNameChar(text[from])) ++from;
  return from;
}

// Stores one entry when its name is a battery value and its number fits.
void keep(BatteryValues& values, re2::StringPiece name, re2::StringPiece number) {
  if (!RE2::PartialMatch(name, batteryName())) return;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return;
  values[std::string(name.data(), name.size())] = value;
}

}  // namespace

BatteryValues ParseAnalyticsBattery(std::span<const uint8_t> bytes) {
  BatteryValues values;
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const size_t size = bytes.size();
  const RE2& entry = anchoredEntry();
  re2::StringPiece groups[3];
  size_t pos = 0;
  while (pos < size) {
    const void* hit = memmem(text + pos, size - pos, kEntryStart.data(), kEntryStart.size());
    if (hit == nullptr) break;
    const size_t at = static_cast<const char*>(hit) - text;
    const re2::StringPiece rest(text + at, size - at);
    if (!entry.Match(rest, 0, rest.size(), RE2::ANCHOR_START, groups, 3)) {
      // "last_value_" is made of name characters, so any later one inside
      // this name ends where this name ends and meets the same text after
      // it: it fails too. Skipping the whole name keeps hostile input (the
      // prefix repeated for megabytes) linear instead of quadratic.
      pos = endOfName(text, at + kEntryStart.size(), size);
      continue;
    }
    keep(values, groups[1], groups[2]);
    pos = at + groups[0].size();
  }
  return values;
}

BatteryValues parseAnalyticsBatteryPlain(std::span<const uint8_t> bytes) {
  BatteryValues values;
  re2::StringPiece input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  re2::StringPiece name, number;
  while (RE2::FindAndConsume(&input, plainEntry(), &name, &number)) keep(values, name, number);
  return values;
}

}  // namespace services
