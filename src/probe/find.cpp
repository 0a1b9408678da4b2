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

void walk(const plistx::Value& value, const std::string& path, std::vector<Hit>& hits) {
  if (const plistx::Array* items = value.AsArray()) {
    for (const plistx::Value& item : *items) walk(item, path, hits);
    return;
  }
  const plistx::Dictionary* dict = value.AsDict();
  if (!dict) return;
  std::string here = path;
  const plistx::Value* name = plistx::Get(*dict, "IORegistryEntryName");
  if (name && name->IsString()) here += "/" + *name->AsString();
  // Dictionaries keep their keys in byte order.
  for (const auto& [key, child] : *dict) {
    if (key.view() == "IORegistryEntryChildren") {
      walk(child, here, hits);
      continue;
    }
    const std::string at = here + "/" + key.str();
    if (RE2::PartialMatch(key.view(), serialField())) hits.push_back({at, inspect::FormatValue(child)});
    if (child.IsDict() || child.IsArray()) walk(child, at, hits);
  }
}

}  // namespace

std::vector<Hit> Find(const plistx::Value& value) {
  std::vector<Hit> hits;
  walk(value, "", hits);
  return hits;
}

}  // namespace probe
