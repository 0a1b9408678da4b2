/*
 * Builds the message catalogue from named JSON files and answers format requests. Create filters
 * the files and orders them with "en" first. Get keeps one built-in instance for the whole
 * process. Format turns a requested tag into an ordered list of candidate languages before
 * formatting. Resolved tags are cached under a shared mutex up to a fixed count; past it, each
 * call resolves the tag again.
 */
#include "locales/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "locales/format.h"
#include "locales/match.h"
#include "locales/tags.h"

namespace locales {

namespace {

constexpr std::string_view kExtension = ".json";

bool isCatalogFile(std::string_view name) {
  // The name must be longer than ".json", so a bare ".json" is ignored. The extension is matched
  // case-sensitively.
  return name.size() > kExtension.size() && name.substr(name.size() - kExtension.size()) == kExtension;
}

// Valid only for names that passed isCatalogFile; it cuts off the ".json" extension.
std::string_view baseName(std::string_view name) { return name.substr(0, name.size() - kExtension.size()); }

}  // namespace

const Catalog& Catalog::Get() {
  // Never destroyed: formatting may still run on other threads at exit.
  static const Catalog* const instance = [] {
    auto catalog = Create(BuiltInCatalogFiles());
    if (!catalog.ok()) {
      std::fprintf(stderr, "tarnwick: built-in message catalogue: %s\n", catalog.error().Text().c_str());
      std::abort();
    }
    // The released pointer is never deleted.
    return std::move(catalog).value().release();
  }();
  return *instance;
}

base::Result<std::unique_ptr<Catalog>> Catalog::Create(std::span<const CatalogFile> files) {
  std::vector<CatalogFile> chosen;
  for (const CatalogFile& file : files) {
    // Other names are skipped silently, but a JSON file with a bad tag fails the whole catalogue.
    if (!isCatalogFile(file.name)) continue;
    const std::string_view tag = baseName(file.name);
    if (!IsCatalogLanguageName(tag)) {
      return base::Error("catalogue file \"" + std::string(file.name) + "\": the name is not a canonical language tag");
    }
    chosen.push_back(file);
  }
  // The source language first, the others sorted.
  std::sort(chosen.begin(), chosen.end(), [](const CatalogFile& a, const CatalogFile& b) {
    const bool aSource = baseName(a.name) == kSourceLanguage;
    const bool bSource = baseName(b.name) == kSourceLanguage;
    if (aSource != bSource) return aSource;
    return a.name < b.name;
  });
  // After the sort, "en" is at the front whenever it is present, so checking the front is enough.
  if (chosen.empty() || baseName(chosen.front().name) != kSourceLanguage) {
    return base::Error("the catalogue has no \"en.json\"");
  }
  std::unique_ptr<Catalog> catalog(new Catalog());
  for (const CatalogFile& file : chosen) {
    const std::string tag(baseName(file.name));
    // Sorting puts equal names side by side, so comparing with the last tag finds any file listed
    // twice.
    if (!catalog->m_tags.empty() && catalog->m_tags.back() == tag) {
      return base::Error("catalogue file \"" + std::string(file.name) + "\" is listed twice");
    }
    catalog->m_tags.push_back(tag);
    catalog->m_languages.push_back(std::make_unique<Language>(tag, file.contents));
  }
  return catalog;
}

std::string Catalog::Format(std::string_view lang, std::string_view key, const Args& args) const {
  // cached returns null only when the cache is full and lang is not in it. The language is then
  // resolved for this one call and dropped afterwards.
  if (RequestedLanguage* requested = cached(lang)) return requested->Format(key, args);
  return resolve(lang)->Format(key, args);
}

const Language* Catalog::find(std::string_view tag) const {
  for (size_t i = 0; i < m_tags.size(); ++i) {
    if (m_tags[i] == tag) return m_languages[i].get();
  }
  return nullptr;
}

// The resolved form of lang, kept for later calls; null once the cache is
// full and lang is not in it.
RequestedLanguage* Catalog::cached(std::string_view lang) const {
  {
    std::shared_lock lock(m_mutex);
    if (auto it = m_requested.find(lang); it != m_requested.end()) return it->second.get();
    if (m_requested.size() >= kMaxCachedTags) return nullptr;
  }
  // The tag is resolved outside the lock, so two threads may resolve the same tag at once. The
  // second check keeps the first entry inserted and discards the duplicate.
  auto resolved = resolve(lang);
  std::unique_lock lock(m_mutex);
  if (auto it = m_requested.find(lang); it != m_requested.end()) return it->second.get();
  if (m_requested.size() >= kMaxCachedTags) return nullptr;
  return m_requested.emplace(std::string(lang), std::move(resolved)).first->second.get();
}

std::unique_ptr<RequestedLanguage> Catalog::resolve(std::string_view lang) const {
  const std::string tag = NormalizeTag(lang);
  std::vector<std::string> tags = TagAndParents(tag);
  // Match runs only when the normalised tag is not itself a catalogue language; an empty tag skips
  // it.
  if (!tag.empty() && !find(tag)) {
    const std::vector<std::string> matchedTags = TagAndParents(Match({tag}, m_tags));
    tags.insert(tags.end(), matchedTags.begin(), matchedTags.end());
  }
  tags.emplace_back(kSourceLanguage);

  std::vector<const Language*> candidates;
  for (const std::string& candidate : tags) {
    const Language* language = find(candidate);
    // A language reached twice keeps only its earliest place, so it is tried in the order of first
    // mention.
    if (language && std::find(candidates.begin(), candidates.end(), language) == candidates.end()) {
      candidates.push_back(language);
    }
  }
  std::optional<icu::Locale> locale;
  // An empty tag leaves the locale unset, and RequestedLanguage receives no locale.
  if (!tag.empty()) {
    locale.emplace();
    ParseTag(tag, *locale);
  }
  return std::make_unique<RequestedLanguage>(std::move(candidates), std::move(locale));
}

std::string Format(std::string_view lang, std::string_view key, const Args& args) {
  return Catalog::Get().Format(lang, key, args);
}

const std::vector<std::string>& Languages() { return Catalog::Get().Languages(); }

}  // namespace locales
