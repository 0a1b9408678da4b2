// Ctrl-C in the terminal, or a TERM from the session, closes the window the
// way its close button does: settings are saved and the tasks are stopped.
#pragma once

namespace gui {

// Makes SIGINT and SIGTERM quit the running QGuiApplication. Call once,
// after the application object exists.
void QuitOnSignals();

}  // namespace gui
