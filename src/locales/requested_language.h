// A requested language tag resolved against the catalogue, with the caches
// of its formatted texts and compiled patterns.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>

#include "locales/args.h"
#include "locales/language.h"
#include "locales/string_hash.h"

namespace locales {

class RequestedLanguage {
 public:
  // candidates: the languages to take messages from, in order. locale: the
  // number and plural conventions to format with, or nothing to use those of
  // the language each message is found in.
  RequestedLanguage(std::vector<const Language*> candidates, std::optional<icu::Locale> locale);

  // The message key formatted with args; the key itself when no candidate
  // has a usable pattern for it. Texts formatted without arguments are
  // cached, and each pattern is compiled once. Safe from any thread.
  std::string Format(std::string_view key, const Args& args);

 private:
  // A compiled pattern. ICU's MessageFormat fills internal caches while it
  // formats, so each one is used by one thread at a time.
  struct Compiled {
    std::mutex mutex;
    std::unique_ptr<icu::MessageFormat> format;  // null: no candidate has the key
  };

  Compiled& compiled(std::string_view key);
  std::unique_ptr<icu::MessageFormat> compile(std::string_view key) const;
  std::string formatUncached(std::string_view key, const Args& args);

  std::vector<const Language*> m_candidates;
  std::optional<icu::Locale> m_locale;

  std::shared_mutex m_mutex;  // guards both maps; entries are never removed
  std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> m_texts;
  std::unordered_map<std::string, std::unique_ptr<Compiled>, StringHash, std::equal_to<>> m_compiled;
};

}  // namespace locales
