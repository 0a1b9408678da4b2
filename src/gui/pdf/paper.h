// The paper a printed report is laid out for: US Letter where that is what
// printers are loaded with, A4 everywhere else.
#pragma once

#include <QPageSize>

#include <string>
#include <string_view>

namespace gui {

// The paper for a report in lang, with locale the user's POSIX locale name
// ("en_US.UTF-8", "de_DE", "C"). German and Chinese reports are printed on
// A4. An English report follows the locale's region: Letter in the United
// States, Canada, Mexico, the Philippines and the Latin American countries
// that use it, A4 elsewhere; a locale without a region (C, POSIX) gives
// Letter, the paper of the catalogue's American English.
QPageSize::PageSizeId PaperFor(std::string_view lang, std::string_view locale);

// The locale that decides the paper, as the C library's LC_PAPER does:
// LC_ALL, else LC_PAPER, else LANG; empty when none is set.
std::string PaperLocale();

}  // namespace gui
