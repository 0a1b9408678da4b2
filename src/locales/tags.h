// Language tag handling shared by the catalogue and the matcher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <unicode/locid.h>

namespace locales {

// The ICU locale of a BCP 47 tag, or nothing when the tag is empty or does
// not parse.
bool ParseTag(std::string_view tag, icu::Locale& locale);

// The tag in canonical BCP 47 form (zh-hans-cn -> zh-Hans-CN), cut before its
// first singleton subtag (extensions and private use). Empty for an empty,
// unparseable or undetermined ("und") tag.
std::string NormalizeTag(std::string_view tag);

// The tag followed by its parents, most specific first, by dropping the last
// subtag: zh-Hans-CN, zh-Hans, zh. At most kMaxParents tags.
inline constexpr size_t kMaxParents = 8;
std::vector<std::string> TagAndParents(const std::string& tag);

// Whether name is a usable name for a catalogue language: a tag in its
// canonical form, without extensions, and not a pseudo-locale.
bool IsCatalogLanguageName(std::string_view name);

}  // namespace locales
