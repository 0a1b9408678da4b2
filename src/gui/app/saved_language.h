// The window's language between runs: the language last picked in the
// window, kept with the window's other settings
// (~/.config/tarnwick/tarnwick.conf). Needs the program identity set
// (SetProgramIdentity).
#pragma once

#include <string>

namespace gui {

// The language last picked in the window, when it is one of the
// catalogue's; "" otherwise.
std::string SavedLanguage();

void SaveLanguage(const std::string& lang);

// Where the window's language comes from: -lang, or the system.
enum class LanguageSource { Flag, System };

// The language the window starts in: lang when -lang gave it, else the one
// last picked in the window, else lang (the system's).
std::string StartingLanguage(const std::string& lang, LanguageSource source);

}  // namespace gui
