// Quitting while work is under way: the window closes at once, every task
// is told to stop, a wait between pairing attempts and the usbmuxd listener
// end without waiting out their time, and a task blocked in a device call
// is left behind rather than waited for, its late results dropped.
#include <QStandardPaths>
#include <QTest>

#include <chrono>

#include "gui/app/main_window.h"
#include "gui_fixture.h"
#include "inspect/collect/error_text.h"
#include "lockdown/errors.h"

using namespace gui;
using namespace gui::testing;
using namespace std::chrono_literals;

class QuitTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;

  static bool tasksEnd() { return WaitForTasks(std::chrono::steady_clock::now() + 60s); }

 private slots:
  void init() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { QVERIFY(m_h.End()); }

  // The next pairing attempt is an hour away; quitting ends the wait, and
  // the listener, while the daemon and the phone are still there.
  void quittingDuringAPairingWait() {
    QVERIFY(m_h.Begin("en", {100ms, 100ms, std::chrono::hours(1)}));
    auto window = std::make_unique<MainWindow>(m_h.app());
    QVERIFY(window->Load().ok());
    const std::string udid = m_h.Attach(Phone("locked-iphone"));
    const QString locked = QString::fromStdString(inspect::ErrorText("en", lockdown::ErrDeviceLocked));
    QVERIFY(WaitFor([&] { return m_h.Device(udid) && m_h.Device(udid)->step() == locked; }));

    window.reset();
    m_h.DropApp();
    QVERIFY(tasksEnd());
  }

  // The phone never answers the session request: the inspection is blocked
  // in a device call when the window closes.
  void quittingDuringAnInspection() {
    QVERIFY(m_h.Begin());
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = m_h.Attach(phone);
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    QVERIFY(d);
    auto faults = m_h.sim().GetFaults(udid);
    faults->hangOn = "StartSession";
    QVERIFY(m_h.sim().SetFaults(udid, *faults).ok());
    d->inspect();
    QTest::qWait(300);  // the task reaches its session request

    m_h.DropApp();
    QVERIFY(RunningTasks() >= 1);  // not waited for
    m_h.sim().Stop();               // the blocked call fails, its result goes nowhere
    QVERIFY(tasksEnd());
    QCoreApplication::processEvents();
  }
};

QTEST_MAIN(QuitTest)
#include "quit_test.moc"
