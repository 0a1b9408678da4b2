#include "gui/pdf/offscreen_app.h"

#include <cstdio>

namespace gui {
namespace {

char kName[] = "tarnwick";
char kPlatformFlag[] = "-platform";
char kPlatform[] = "offscreen";

QtMessageHandler g_previousHandler = nullptr;

// Qt looks for platform settings in the runtime folder while it starts and
// warns where XDG_RUNTIME_DIR is not set, as in cron jobs, containers and
// some SSH sessions. Nothing of a PDF depends on that folder, so that one
// warning is dropped; every other message goes on as before.
void quietStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
  if (g_previousHandler) {
    g_previousHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

OffscreenApp::OffscreenApp() : m_argv{kName, kPlatformFlag, kPlatform, nullptr} {
  if (QCoreApplication::instance()) return;
  g_previousHandler = qInstallMessageHandler(quietStart);
  m_app = std::make_unique<QGuiApplication>(m_argc, m_argv.data());
  qInstallMessageHandler(g_previousHandler);
}

OffscreenApp::~OffscreenApp() = default;

}  // namespace gui
