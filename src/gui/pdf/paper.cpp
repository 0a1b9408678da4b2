#include "gui/pdf/paper.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace gui {
namespace {

// The regions whose paper is US Letter (as in the C library's LC_PAPER
// data for their locales).
constexpr std::array<std::string_view, 14> kLetterRegions{"US", "CA", "MX", "PH", "CL", "CO", "VE",
                                                          "CR", "GT", "NI", "PA", "PR", "SV", "DO"};

// "en_US.UTF-8@euro" gives "US"; empty without a region.
std::string_view regionOf(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  const size_t sep = locale.find_first_of("_-");
  return sep == std::string_view::npos ? std::string_view() : locale.substr(sep + 1);
}

}  // namespace

QPageSize::PageSizeId PaperFor(std::string_view lang, std::string_view locale) {
  if (lang.substr(0, 2) != "en" || (lang.size() > 2 && lang[2] != '-')) return QPageSize::A4;
  const std::string_view region = regionOf(locale);
  if (region.empty()) return QPageSize::Letter;
  const bool letter = std::find(kLetterRegions.begin(), kLetterRegions.end(), region) != kLetterRegions.end();
  return letter ? QPageSize::Letter : QPageSize::A4;
}

std::string PaperLocale() {
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace gui
