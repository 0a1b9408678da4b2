// The catalogue language that best matches the locale environment.
#pragma once

#include <string>
#include <vector>

namespace cli {

// LC_ALL, LC_MESSAGES and LANG in that order, each cut before its first "."
// and with "_" turned into "-"; empty, "C" and "POSIX" values are skipped.
std::vector<std::string> localeCandidates();

// The catalogue language that the first matching candidate of
// localeCandidates() matches, or "" (which formats in English) when none
// matches.
std::string systemLanguage();

}  // namespace cli
