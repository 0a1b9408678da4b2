/*
 * Parses and normalises BCP 47 tags with ICU. NormalizeTag canonicalises and cuts extensions,
 * TagAndParents builds the fall-back chain from the normal form, and IsCatalogLanguageName accepts
 * only names already in that form.
 */
#include "locales/tags.h"

#include <unicode/stringpiece.h>

namespace locales {

bool ParseTag(std::string_view tag, icu::Locale& locale) {
  if (tag.empty()) return false;
  UErrorCode status = U_ZERO_ERROR;
  locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  // A successful status alone is not enough; a bogus locale also counts as a failed parse.
  return U_SUCCESS(status) && !locale.isBogus();
}

namespace {

// Drops everything from the first one-character subtag on ("en-u-nu-thai"
// becomes "en"): the catalogue does not tell languages apart by extensions.
std::string cutBeforeSingleton(const std::string& tag) {
  size_t start = 0;
  while (start < tag.size()) {
    size_t end = tag.find('-', start);
    if (end == std::string::npos) end = tag.size();
    // A singleton in first place leaves nothing, as in "x-abc"; otherwise the dash before it is
    // dropped, so "de-x-abc" gives "de".
    if (end - start == 1) return start == 0 ? std::string() : tag.substr(0, start - 1);
    start = end + 1;
  }
  return tag;
}

}  // namespace

std::string NormalizeTag(std::string_view tag) {
  icu::Locale locale;
  if (!ParseTag(tag, locale)) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::string canonical = locale.toLanguageTag<std::string>(status);
  if (U_FAILURE(status)) return {};
  std::string cut = cutBeforeSingleton(canonical);
  // ICU writes an undetermined language as "und", which counts as no tag here.
  return cut == "und" ? std::string() : cut;
}

std::vector<std::string> TagAndParents(const std::string& tag) {
  std::vector<std::string> result;
  std::string current = tag;
  // The cap ends even a very long tag after its first eight forms.
  while (!current.empty() && current != "und" && result.size() < kMaxParents) {
    result.push_back(current);
    const size_t dash = current.rfind('-');
    current = dash == std::string::npos ? std::string() : current.substr(0, dash);
  }
  return result;
}

bool IsCatalogLanguageName(std::string_view name) {
  // A name that normalisation would change, such as "en-us" or "en-u-nu-thai", is rejected.
  if (NormalizeTag(name) != name) return false;
  icu::Locale locale;
  if (!ParseTag(name, locale)) return false;
  // CLDR's pseudo-locales (accented, right-to-left, elongated) are test
  // languages, never shipped ones.
  const std::string_view region = locale.getCountry();
  return region != "XA" && region != "XB" && region != "XC";
}

}  // namespace locales
