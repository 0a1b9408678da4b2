#include <re2/re2.h>

#include "inspect/report/format_value.h"
#include "probe/probe.h"

namespace probe {

const char* const kSerialFieldPattern =
    "(?i)serial|sn$|^sn|syscfg|^(fcms|bcms|mtsn|batt|bmac|wmac|nvsn|nsrn|lcm#|cmms|dclr|clhs|vbst|nvms)$|pearl|"
    "camera.*(module|sn)|multitouch|display.*(id|sn)|panel|auth|fdr|qmax|changed";

namespace {

const RE2& serialField() {
  static const RE2 pattern(kSerialFieldPattern);
  return pattern;
}

// A name in a path: the device chooses its names, and a path repeats every
// name above it, so a long one would be copied into every hit below it.
std::string pathPart(std::string_view name) { return "/" + CutText(std::string(name), kMaxPathNameChars); }

void walk(const plistx::Value& value, const std::string& path, int depth, std::vector<Hit>& hits) {
  if (depth > kMaxFindDepth) return;
  if (const plistx::Array* items = value.AsArray()) {
    for (const plistx::Value& item : *items) walk(item, path, depth + 1, hits);
    return;
  }
  const plistx::Dictionary* dict = value.AsDict();
  if (!dict) return;
  std::string here = path;
  const plistx::Value* name = plistx::Get(*dict, "IORegistryEntryName");
  if (name && name->IsString()) here += pathPart(*name->AsString());
  // Dictionaries keep their keys in byte order.
  for (const auto& [key, child] : *dict) {
    if (key.view() == "IORegistryEntryChildren") {
      walk(child, here, depth + 1, hits);
      continue;
    }
    const std::string at = here + pathPart(key.view());
    if (RE2::PartialMatch(key.view(), serialField())) hits.push_back({at, inspect::FormatValue(child)});
    if (child.IsDict() || child.IsArray()) walk(child, at, depth + 1, hits);
  }
}

}  // namespace

std::vector<Hit> Find(const plistx::Value& value) {
  std::vector<Hit> hits;
  walk(value, "", 0, hits);
  return hits;
}

}  // namespace probe
