#include "locales/match.h"

#include <unicode/localematcher.h>

#include "locales/tags.h"

namespace locales {

std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
  // The desired locales must outlive the match result, which points at them.
  std::vector<icu::Locale> desired;
  for (const std::string& tag : preferred) {
    icu::Locale locale;
    if (ParseTag(tag, locale)) desired.push_back(locale);
  }
  std::vector<const std::string*> offered;
  UErrorCode status = U_ZERO_ERROR;
  icu::LocaleMatcher::Builder builder;
  // Never fall back to a default: "no good match" must come back as such.
  // Every preferred tag counts the same, and anything farther than en-GB is
  // from en is no match.
  builder.setNoDefaultLocale()
      .setDemotionPerDesiredLocale(ULOCMATCH_DEMOTION_NONE)
      .setMaxDistance(icu::Locale::forLanguageTag("en-GB", status), icu::Locale::forLanguageTag("en", status));
  for (const std::string& tag : supported) {
    icu::Locale locale;
    if (!ParseTag(tag, locale)) continue;
    builder.addSupportedLocale(locale);
    offered.push_back(&tag);
  }
  if (desired.empty() || offered.empty()) return {};
  icu::LocaleMatcher matcher = builder.build(status);
  if (U_FAILURE(status)) return {};
  icu::Locale::RangeIterator<std::vector<icu::Locale>::const_iterator> it(desired.begin(), desired.end());
  icu::LocaleMatcher::Result result = matcher.getBestMatchResult(it, status);
  const int32_t index = result.getSupportedIndex();
  if (U_FAILURE(status) || index < 0 || index >= static_cast<int32_t>(offered.size())) return {};
  return *offered[index];
}

}  // namespace locales
