// Formatting by key through the process-wide catalogue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "locales/args.h"

namespace locales {

// The message key formatted in the language lang (a BCP 47 tag, resolved with
// fall-back to parent languages, the closest catalogue language and English).
// A key that no language has formats as the key itself; a placeholder whose
// argument is missing formats as "{name}".
std::string Format(std::string_view lang, std::string_view key, const Args& args = {});

// The catalogue's languages: the source language "en" first, then the others
// in sorted order.
const std::vector<std::string>& Languages();

}  // namespace locales
