/*
 * Builds the fixed list of nine label and value pairs for a report. Four come straight from its
 * summary; the other five come from the checks whose titles equal the localized text of the same
 * message key.
 */
#include "gui/common/key_facts.h"

#include <algorithm>

#include "locales/format.h"

namespace gui {
namespace {

// The value of the first check titled with the message key's text, or empty.
std::string checkValue(const inspect::Report& r, const char* key) {
  // Titles are compared as localized text, so the lookup uses the report's own language. A title
  // no check has gives an empty value.
  const std::string title = locales::Format(r.Lang, key);
  auto it = std::find_if(r.Checks.begin(), r.Checks.end(), [&](const inspect::Check& c) { return c.Title == title; });
  return it == r.Checks.end() ? std::string() : it->Value;
}

}  // namespace

std::vector<KeyFact> KeyFacts(const inspect::Report& r) {
  const inspect::Summary& s = r.Summary;
  return {
      {"fieldModelIdentifier", s.ProductType},
      {"fieldIOSVersion", s.IOS},
      {"checkSerial", s.Serial},
      {"checkRegion", s.Region},
      {"checkActivation", checkValue(r, "checkActivation")},
      {"checkFindMy", checkValue(r, "checkFindMy")},
      {"checkJailbreak", checkValue(r, "checkJailbreak")},
      {"checkBatteryHealth", checkValue(r, "checkBatteryHealth")},
      {"checkCycles", checkValue(r, "checkCycles")},
  };
}

}  // namespace gui
