#include "locales/language.h"

#include <nlohmann/json.hpp>

#include "locales/pattern.h"

namespace locales {

Language::Language(std::string tag, std::string_view json) : m_tag(std::move(tag)), m_json(json) {}

const icu::UnicodeString* Language::Find(std::string_view key) const {
  std::call_once(m_loaded, [this] { load(); });
  auto it = m_patterns.find(key);
  return it == m_patterns.end() ? nullptr : &it->second;
}

// Keeps every member that is a message: metadata ("@…"), non-string values
// and patterns that do not parse are left out, so lookups fall through to the
// next language. A file that is not a JSON object leaves the language empty.
void Language::load() const {
  const nlohmann::json root = nlohmann::json::parse(m_json, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return;
  for (const auto& [key, value] : root.items()) {
    if (key.empty() || key[0] == '@' || !value.is_string()) continue;
    if (auto pattern = PreparePattern(value.get_ref<const std::string&>())) {
      m_patterns.emplace(key, std::move(*pattern));
    }
  }
}

}  // namespace locales
