// The window itself: a QML engine bound to one App, showing qml/main/Main.qml,
// with Qt's own dialog words in the App's language.
// Run() uses it, and so do the tests and the screenshot tool, each with an
// App of their own.
#pragma once

#include <QQmlApplicationEngine>

#include "base/result.h"
#include "gui/app/app.h"
#include "gui/app/qt_words.h"

class QQuickWindow;

namespace gui {

class MainWindow {
 public:
  // app must outlive this window.
  explicit MainWindow(App& app);
  ~MainWindow();

  // Loads the window; fails with the QML errors when it does not load.
  base::Status Load();

  // The top-level window once loaded, else null.
  QQuickWindow* Window() const;
  QQmlApplicationEngine& Engine() { return m_engine; }

 private:
  QtWords m_words;
  QQmlApplicationEngine m_engine;
};

// Names the program for Qt: where the window's geometry is kept
// (~/.config/tarnwick/tarnwick.conf) and how desktops match the window with
// tarnwick.desktop. Call before the window loads.
void SetProgramIdentity();

// The URL of the main window's QML file in the resources.
inline constexpr const char* kMainQml = "qrc:/qt/qml/Tarnwick/qml/main/Main.qml";

}  // namespace gui
