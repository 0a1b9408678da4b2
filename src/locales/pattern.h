// ICU MessageFormat patterns of the catalogue: checking, compiling and
// formatting them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include "locales/args.h"

namespace locales {

// The pattern ready for compiling, or nothing when it is not valid
// MessageFormat syntax. The fixed-fraction skeletons "::.0" and "::.00" get
// half-up rounding (ICU would round half to even: 31.25 -> 31.2, not 31.3).
std::optional<icu::UnicodeString> PreparePattern(std::string_view utf8);

// The pattern compiled for locale's number and plural rules, or null when ICU
// rejects it (an unknown skeleton, say).
std::unique_ptr<icu::MessageFormat> CompilePattern(const icu::UnicodeString& pattern, const icu::Locale& locale);

// The compiled pattern formatted with args. Placeholders without an argument
// come out as "{name}". Nothing when ICU fails, which happens when an argument
// has the wrong kind (a string for a number placeholder).
std::optional<std::string> FormatCompiled(const icu::MessageFormat& format, const Args& args);

}  // namespace locales
