// Devices following usbmuxd while the window runs: attach and detach, the
// selection, a phone reached by cable and over Wi-Fi, and usbmuxd going
// away and coming back.
#include <QSignalSpy>
#include <QTest>

#include "gui/device/device_list_model.h"
#include "gui_fixture.h"
#include "inspect/collect/error_text.h"
#include "usbmux/usbmux.h"

using namespace gui;
using namespace gui::testing;

class LifecycleTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;

  std::vector<std::string> listed() {
    std::vector<std::string> udids;
    for (DeviceState* d : m_h.app().Devices()) udids.push_back(d->Dev().UDID);
    return udids;
  }

  QString role(int row, int role) {
    DeviceListModel* model = m_h.app().devices();
    return model->data(model->index(row), role).toString();
  }

 private slots:
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() { QVERIFY(m_h.End()); }

  void attachedPhonesAreListedInOrderAndTheFirstIsSelected() {
    QSignalSpy resets(m_h.app().devices(), &QAbstractItemModel::modelReset);
    const std::string first = m_h.Attach(Phone("clean-iphone15"));
    const std::string second = m_h.Attach(Phone("repaired-iphone8"));
    QVERIFY(m_h.WaitPhase(first, DeviceState::Overview));
    QVERIFY(m_h.WaitPhase(second, DeviceState::Overview));

    QCOMPARE(listed(), (std::vector<std::string>{first, second}));
    QCOMPARE(m_h.app().selected().toStdString(), first);
    QCOMPARE(m_h.app().current(), m_h.Device(first));
    QCOMPARE(role(0, DeviceListModel::TitleRole), m_h.Device(first)->title());
    QCOMPARE(role(0, DeviceListModel::SubtitleRole), QString("iPhone 15 · 128 GB"));
    QCOMPARE(role(0, DeviceListModel::StatusColorRole), QString("accent"));
    QCOMPARE(m_h.app().devices()->data(m_h.app().devices()->index(0), DeviceListModel::IsCurrentRole).toBool(), true);
    QCOMPARE(m_h.app().devices()->data(m_h.app().devices()->index(1), DeviceListModel::IsCurrentRole).toBool(), false);
    QCOMPARE(resets.count(), 0);  // rows change in place
  }

  void detachingTheSelectedPhoneShowsTheNextUntilItComesBack() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string first = m_h.Attach(phone);
    const std::string second = m_h.Attach(Phone("repaired-iphone8"));
    QVERIFY(m_h.WaitPhase(second, DeviceState::Overview));

    QVERIFY(m_h.sim().Detach(first));
    QVERIFY(WaitFor([&] { return m_h.Device(first) == nullptr; }));
    QCOMPARE(m_h.app().current(), m_h.Device(second));
    QCOMPARE(m_h.app().selected().toStdString(), first);  // never cleared

    QCOMPARE(m_h.Attach(phone), first);
    QVERIFY(m_h.WaitPhase(first, DeviceState::Overview));
    QCOMPARE(listed(), (std::vector<std::string>{second, first}));
    QCOMPARE(m_h.app().current(), m_h.Device(first));
  }

  void clickingAPhoneSelectsItAndClosesTheDialogs() {
    const std::string first = m_h.Attach(Phone("clean-iphone15"));
    const std::string second = m_h.Attach(Phone("repaired-iphone8"));
    QVERIFY(WaitFor([&] { return m_h.Device(second) != nullptr; }));
    m_h.app().setBatteryOpen(true);
    m_h.app().select(QString::fromStdString(second));
    QCOMPARE(m_h.app().current(), m_h.Device(second));
    QVERIFY(!m_h.app().batteryOpen());
  }

  // A phone reached over Wi-Fi and then by cable is one entry that uses the
  // cable; it stays listed until its last connection is gone.
  void aPhoneListedTwiceStaysUntilItsLastConnectionIsGone() {
    const usbmux::Device wifi{101, "00008101-000A1B2C3D4E5F60", "Network"};
    const usbmux::Device usb{102, wifi.UDID, "USB"};
    m_h.app().Handle({true, wifi});
    QCOMPARE(role(0, DeviceListModel::SubtitleRole).endsWith(" · Wi-Fi"), true);
    m_h.app().Handle({true, usb});
    QCOMPARE(m_h.app().Devices().size(), size_t(1));
    DeviceState* d = m_h.app().Devices().front();
    QCOMPARE(d->Dev(), usb);
    QCOMPARE(d->connectionType(), QString("USB"));
    QCOMPARE(role(0, DeviceListModel::SubtitleRole).endsWith(" · Wi-Fi"), false);

    m_h.app().Handle({true, {103, wifi.UDID, "Network"}});  // a Wi-Fi attach changes nothing
    QCOMPARE(d->Dev(), usb);

    m_h.app().Handle({false, {101, "", ""}});
    m_h.app().Handle({false, {102, "", ""}});
    QCOMPARE(m_h.app().Devices().size(), size_t(1));  // still reached over Wi-Fi (103)
    QCOMPARE(d->Dev().DeviceID, int64_t(103));
    m_h.app().Handle({false, {103, "", ""}});
    QVERIFY(m_h.app().Devices().empty());
    QCOMPARE(m_h.app().current(), nullptr);
    m_h.app().Handle({false, {103, "", ""}});  // no match: nothing happens
  }

  void usbmuxdGoingAwayEmptiesTheListAndListeningResumesWhenItIsBack() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = m_h.Attach(phone);
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));
    QVERIFY(m_h.app().muxError().isEmpty());

    QSignalSpy muxErrors(&m_h.app(), &App::muxErrorChanged);
    m_h.sim().Stop();
    QVERIFY(WaitFor([&] { return m_h.app().Devices().empty(); }));
    QVERIFY(WaitFor([&] { return !m_h.app().muxError().isEmpty(); }));
    QVERIFY(m_h.app().MuxErr() && base::Is(*m_h.app().MuxErr(), usbmux::ErrUsbmuxdUnreachable));
    QCOMPARE(m_h.app().muxError().toStdString(), inspect::ErrorText("en", *m_h.app().MuxErr()));
    m_h.app().setLanguage("de");
    QCOMPARE(m_h.app().muxError().toStdString(), inspect::ErrorText("de", *m_h.app().MuxErr()));

    devicesim::Simulator again;
    QVERIFY(again.Start("unix:" + m_h.Dir() + "/usbmuxd.sock").ok());
    QVERIFY(again.Attach(phone).ok());
    QVERIFY(WaitFor([&] { return m_h.app().muxError().isEmpty(); }));
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));
    QVERIFY(muxErrors.count() >= 2);
    m_h.DropApp();
    again.Stop();
  }
};

QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
