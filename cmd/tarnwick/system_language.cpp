#include "system_language.h"

#include <algorithm>
#include <cstdlib>

#include "locales/format.h"
#include "locales/match.h"

namespace cli {

std::vector<std::string> localeCandidates() {
  std::vector<std::string> candidates;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value) continue;
    std::string tag(value);
    tag = tag.substr(0, tag.find('.'));
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    candidates.push_back(tag);
  }
  return candidates;
}

// The variables are tried in order, each matched alone: LC_ALL overrides
// LANG even when LANG would match a catalogue language more closely.
std::string systemLanguage() {
  for (const std::string& candidate : localeCandidates()) {
    std::string match = locales::Match({candidate}, locales::Languages());
    if (!match.empty()) return match;
  }
  return {};
}

}  // namespace cli
