/*
 * Turns SIGINT and SIGTERM into an application quit: the handler writes one byte to a pipe, and a
 * notifier in the event loop drains the pipe and calls quit.
 */
#include "gui/app/quit_signals.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace gui {
namespace {

// A signal handler may only write to a pipe; the event loop reads it.
int g_pipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void QuitOnSignals() {
  // A second call returns once the pipe exists; non-blocking ends let the drain loop stop when the
  // pipe is empty and keep the handler from blocking.
  if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte;
    while (::read(g_pipe[0], &byte, 1) > 0) {
    }
    QGuiApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace gui
