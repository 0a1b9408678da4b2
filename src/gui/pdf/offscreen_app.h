// A Qt application without a display, for laying out and writing a PDF from
// the command line: fonts and text layout need a QGuiApplication, and a
// report written from a terminal, an SSH session or a cron job has no
// screen to show anything on.
#pragma once

#include <QGuiApplication>

#include <array>
#include <memory>

namespace gui {

class OffscreenApp {
 public:
  // Starts a QGuiApplication on Qt's "offscreen" platform unless one
  // already runs (the window's, or a test's); that one is used as it is.
  OffscreenApp();
  ~OffscreenApp();
  OffscreenApp(const OffscreenApp&) = delete;
  OffscreenApp& operator=(const OffscreenApp&) = delete;

 private:
  // Qt keeps (and may shorten) the arguments for the application's life.
  int m_argc = 3;
  std::array<char*, 4> m_argv{};
  std::unique_ptr<QGuiApplication> m_app;
};

}  // namespace gui
