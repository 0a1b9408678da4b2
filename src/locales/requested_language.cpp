#include "locales/requested_language.h"

#include "locales/pattern.h"
#include "locales/tags.h"

namespace locales {

RequestedLanguage::RequestedLanguage(std::vector<const Language*> candidates, std::optional<icu::Locale> locale)
    : m_candidates(std::move(candidates)), m_locale(std::move(locale)) {}

std::string RequestedLanguage::Format(std::string_view key, const Args& args) {
  if (!args.empty()) return formatUncached(key, args);
  {
    std::shared_lock lock(m_mutex);
    if (auto it = m_texts.find(key); it != m_texts.end()) return it->second;
  }
  std::string text = formatUncached(key, args);
  std::unique_lock lock(m_mutex);
  return m_texts.try_emplace(std::string(key), std::move(text)).first->second;
}

std::string RequestedLanguage::formatUncached(std::string_view key, const Args& args) {
  Compiled& entry = compiled(key);
  if (!entry.format) return std::string(key);
  std::lock_guard lock(entry.mutex);
  // A failure means an argument of the wrong kind: a fault of the caller
  // that shows as the bare key rather than as a half-formatted text.
  return FormatCompiled(*entry.format, args).value_or(std::string(key));
}

RequestedLanguage::Compiled& RequestedLanguage::compiled(std::string_view key) {
  {
    std::shared_lock lock(m_mutex);
    if (auto it = m_compiled.find(key); it != m_compiled.end()) return *it->second;
  }
  // Compile outside the lock; when two threads race, the first entry stays.
  auto entry = std::make_unique<Compiled>();
  entry->format = compile(key);
  std::unique_lock lock(m_mutex);
  return *m_compiled.try_emplace(std::string(key), std::move(entry)).first->second;
}

// The first candidate language whose pattern for key compiles.
std::unique_ptr<icu::MessageFormat> RequestedLanguage::compile(std::string_view key) const {
  for (const Language* language : m_candidates) {
    const icu::UnicodeString* pattern = language->Find(key);
    if (!pattern) continue;
    icu::Locale locale;
    if (m_locale) {
      locale = *m_locale;
    } else {
      ParseTag(language->Tag(), locale);
    }
    if (auto format = CompilePattern(*pattern, locale)) return format;
  }
  return nullptr;
}

}  // namespace locales
