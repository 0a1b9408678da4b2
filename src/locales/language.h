// One language of the catalogue: its file, parsed on first use.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unicode/unistr.h>

#include "locales/string_hash.h"

namespace locales {

class Language {
 public:
  // tag names the language; json is the file's content, which must outlive
  // this object (the built-in files live as long as the program).
  Language(std::string tag, std::string_view json);

  const std::string& Tag() const { return m_tag; }

  // The prepared pattern of key (see PreparePattern), or null when this
  // language lacks it. The first call parses the file; safe from any thread.
  const icu::UnicodeString* Find(std::string_view key) const;

 private:
  void load() const;

  std::string m_tag;
  std::string_view m_json;
  mutable std::once_flag m_loaded;
  // Written once under m_loaded, read-only afterwards.
  mutable std::unordered_map<std::string, icu::UnicodeString, StringHash, std::equal_to<>> m_patterns;
};

}  // namespace locales
