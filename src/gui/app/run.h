// The window front end's entry point.
#pragma once

#include <string>

#include "gui/app/saved_language.h"

namespace gui {

// True when a window can be shown: a display (DISPLAY, WAYLAND_DISPLAY) or
// a chosen Qt platform (QT_QPA_PLATFORM) is set.
bool HasDisplay();

// Opens the window and runs it until it is closed: in lang when -lang gave
// it, else in the language last picked in the window, else in lang. Returns the exit
// status: 0, or 1 after an error (no display, a window that does not load),
// which is written to standard error. Device tasks still blocked in a
// device call at the end are not waited for.
int Run(const std::string& lang, LanguageSource source);

}  // namespace gui
