// Connecting to phones that do not trust this computer yet: one that asks
// for trust until the user taps it, a locked one, and one that refuses.
#include <QTest>

#include "gui_fixture.h"
#include "inspect/collect/error_text.h"
#include "lockdown/errors.h"

using namespace gui;
using namespace gui::testing;

class PairingTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;

  static QString text(const base::Error& err, const std::string& lang = "en") {
    return QString::fromStdString(inspect::ErrorText(lang, err));
  }

 private slots:
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() { QVERIFY(m_h.End()); }

  // The phone keeps its trust dialog up for two requests, then the user
  // taps Trust: the window prompts, asks again, and goes on to the overview.
  void aPhoneThatAsksForTrustIsPairedOnceTheUserAccepts() {
    devicesim::Profile phone = Phone("untrusted-iphone13");
    const std::string udid = UdidOf(phone);
    const Recorder& record = m_h.RecordFromAttach(udid);
    m_h.Attach(std::move(phone));
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));

    QCOMPARE(record.Phases(), (std::vector<int>{DeviceState::Connecting, DeviceState::Pairing,
                                                DeviceState::Connecting, DeviceState::Overview}));
    const std::vector<QString> steps = record.Steps();
    QVERIFY(std::find(steps.begin(), steps.end(), text(lockdown::ErrPairingPending)) != steps.end());
    QCOMPARE(steps.back(), QString("Reading the device information"));
    QVERIFY(m_h.sim().StoredPairRecord(udid).has_value());
    QCOMPARE(m_h.Device(udid)->statusColor(), QString("accent"));
    QVERIFY(m_h.Device(udid)->hasInfo());
  }

  // A locked phone is asked again and again; the prompt says to unlock it
  // and follows the language; detaching it ends the asking.
  void aLockedPhoneIsAskedAgainUntilItIsDetached() {
    devicesim::Profile phone = Phone("locked-iphone");
    const std::string udid = UdidOf(phone);
    m_h.Attach(std::move(phone));
    QVERIFY(WaitFor([&] {
      DeviceState* d = m_h.Device(udid);
      return d && d->phase() == DeviceState::Pairing && d->step() == text(lockdown::ErrDeviceLocked);
    }));
    QCOMPARE(m_h.Device(udid)->statusColor(), QString("warning"));
    m_h.app().setLanguage("zh-Hans");
    QCOMPARE(m_h.Device(udid)->step(), text(lockdown::ErrDeviceLocked, "zh-Hans"));

    QVERIFY(m_h.sim().Detach(udid));
    QVERIFY(WaitFor([&] { return m_h.Device(udid) == nullptr; }));
    QVERIFY(WaitFor([] { return RunningTasks() == 1; }));  // only the watcher is left
  }

  void aPhoneWhoseUserRefusesEndsInAnErrorAndRetryStartsOver() {
    devicesim::Profile phone = Phone("untrusted-iphone13");
    SetPairing(phone, "Denied", 1);
    const std::string udid = UdidOf(phone);
    m_h.Attach(std::move(phone));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Error);
    QVERIFY(d);
    QVERIFY(d->Err() && base::Is(*d->Err(), lockdown::ErrUserDenied));
    QCOMPARE(d->errorText(), text(lockdown::ErrUserDenied));
    QCOMPARE(d->statusColor(), QString("danger"));
    QVERIFY(!d->hasInfo());
    // The error page offers no retry: only plugging the phone in again asks again.
    QVERIFY(!d->canRetry());

    // Without quick information, retry connects again; this time the user trusts.
    Recorder record(d);
    d->retry();
    QCOMPARE(d->phase(), int(DeviceState::Connecting));
    QVERIFY(d->errorText().isEmpty());
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));
    QVERIFY(!record.Saw(DeviceState::Inspecting));
  }
};

QTEST_MAIN(PairingTest)
#include "pairing_test.moc"
