#include "gui/app/run.h"

#include <QGuiApplication>
#include <QIcon>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "gui/app/app.h"
#include "gui/app/main_window.h"
#include "gui/app/quit_signals.h"
#include "gui/common/tasks.h"
#include "locales/format.h"

namespace gui {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// An error that ends the window, with the date and time before it.
void logError(const std::string& text) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", std::localtime(&now));
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
}

int runWindow(const std::string& requested, LanguageSource source) {
  static int argc = 1;
  static char name[] = "tarnwick";
  static char* argv[] = {name, nullptr};
  SetProgramIdentity();
  QGuiApplication application(argc, argv);
  QuitOnSignals();
  QGuiApplication::setWindowIcon(QIcon(":/tarnwick/tarnwick.svg"));

  App app(StartingLanguage(requested, source));
  int status = 0;
  {
    MainWindow window(app);
    if (base::Status loaded = window.Load(); !loaded.ok()) {
      logError(loaded.error().Text());
      return 1;
    }
    app.Start();
    status = QGuiApplication::exec();
    app.Shutdown();
  }
  return status;
}

}  // namespace

bool HasDisplay() { return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"); }

int Run(const std::string& lang, LanguageSource source) {
  if (!HasDisplay()) {
    logError(locales::Format(lang, "errorNoDisplay"));
    return 1;
  }
  const int status = runWindow(lang, source);
  // Tasks that were asked to stop usually end at once; one blocked in a
  // device call may not for a minute. It must not run on while the
  // program's globals are torn down, so the process ends here without them.
  if (!WaitForTasks(std::chrono::steady_clock::now() + std::chrono::milliseconds(300))) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace gui
