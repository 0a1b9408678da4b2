#include "gui/app/main_window.h"

#include <QGuiApplication>
#include <QQmlError>
#include <QQmlIncubationController>
#include <QQuickWindow>

#include <mutex>

#include "gui/common/icon_provider.h"

// Generated from the QML_ELEMENT types of this library (the module is built
// without a plugin, so it is registered by hand).
void qml_register_types_Tarnwick();

namespace gui {

void SetProgramIdentity() {
  QGuiApplication::setOrganizationName("tarnwick");
  QGuiApplication::setApplicationName("tarnwick");
  QGuiApplication::setDesktopFileName("tarnwick");
}

MainWindow::MainWindow(App& app) : m_words([&app] { return app.lang().toStdString(); }) {
  static std::once_flag registered;
  std::call_once(registered, [] { qml_register_types_Tarnwick(); });
  m_engine.setProperty("tarnwickApp", QVariant::fromValue(&app));
  m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  m_engine.addImageProvider(QStringLiteral("icon"), new IconProvider);  // the engine owns it
  QCoreApplication::installTranslator(&m_words);
  QObject::connect(&app, &App::langChanged, &m_engine, &QQmlEngine::retranslate);
}

MainWindow::~MainWindow() {
  QCoreApplication::removeTranslator(&m_words);
  // A screen still being made in the background is finished first: the
  // engine would complain about it on the way out.
  if (QQmlIncubationController* incubation = m_engine.incubationController()) {
    while (incubation->incubatingObjectCount() > 0) incubation->incubateFor(100);
  }
}

base::Status MainWindow::Load() {
  QStringList problems;
  const QMetaObject::Connection collecting =
      QObject::connect(&m_engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) problems << w.toString();
      });
  m_engine.load(QUrl(QString::fromLatin1(kMainQml)));
  QObject::disconnect(collecting);
  if (Window() == nullptr) {
    return base::Error("the window did not load: " + problems.join("; ").toStdString());
  }
  return base::Ok();
}

QQuickWindow* MainWindow::Window() const {
  const QList<QObject*> roots = m_engine.rootObjects();
  return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace gui
