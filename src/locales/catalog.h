// The message catalogue: every language's messages, looked up with fall-back
// and formatted with ICU MessageFormat.
#pragma once

#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "locales/args.h"
#include "locales/catalog_files.h"
#include "locales/language.h"
#include "locales/requested_language.h"
#include "locales/string_hash.h"

namespace locales {

class Catalog {
 public:
  // The source language: listed first and the final fall-back of lookups.
  static constexpr std::string_view kSourceLanguage = "en";

  // The process-wide catalogue of the built-in files, created on first use.
  // A broken built-in file set is a fault of the build: it ends the program
  // with a message on standard error.
  static const Catalog& Get();

  // A catalogue of the "*.json" files among files (other names are ignored).
  // Fails when a file's base name is not a canonical language tag or is a
  // pseudo-locale, or when "en.json" is missing. The files' bytes must
  // outlive the catalogue. The files are parsed only on first lookup.
  static base::Result<std::unique_ptr<Catalog>> Create(std::span<const CatalogFile> files);

  // "en" first, then the other languages in sorted order.
  const std::vector<std::string>& Languages() const { return m_tags; }

  // The message key in the language lang. Candidates are the normalised tag
  // and its parents, then (when the tag is not a catalogue language) the
  // language Match picks for it and its parents, then "en"; the first that
  // has the key wins and it is formatted with lang's number and plural
  // rules. A key found nowhere formats as the key. Safe from any thread.
  std::string Format(std::string_view lang, std::string_view key, const Args& args = {}) const;

 private:
  Catalog() = default;

  const Language* find(std::string_view tag) const;
  std::unique_ptr<RequestedLanguage> resolve(std::string_view lang) const;
  RequestedLanguage* cached(std::string_view lang) const;

  std::vector<std::string> m_tags;
  std::vector<std::unique_ptr<Language>> m_languages;  // in m_tags order

  // Requested tags resolved so far. Programs ask for a handful of tags; past
  // kMaxCachedTags a tag is resolved afresh for each call instead.
  static constexpr size_t kMaxCachedTags = 64;
  mutable std::shared_mutex m_mutex;
  mutable std::unordered_map<std::string, std::unique_ptr<RequestedLanguage>, StringHash, std::equal_to<>> m_requested;
};

}  // namespace locales
