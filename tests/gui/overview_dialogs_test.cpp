// The overview's four dialogs against simulated phones: each opens from its
// switch and closes by its button or Escape, follows a language switch,
// goes with a change of device, comes back with the overview, and lays out
// its content as the window's width and the device's records allow.
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>

#include <set>

#include "gui/app/main_window.h"
#include "gui_fixture.h"
#include "locales/format.h"
#include "screen_items.h"

using namespace gui;
using namespace gui::testing;

namespace {

struct DialogCase {
  const char* name;
  void (App::*open)(bool);
  bool (App::*isOpen)() const;
  const char* titleKey;  // empty: the title is not a plain message
};

const DialogCase kDialogs[] = {
    {"detailsDialog", &App::setDetailsOpen, &App::detailsOpen, "actionDetails"},
    {"batteryDialog", &App::setBatteryOpen, &App::batteryOpen, "batteryDetailsTitle"},
    {"storageDialog", &App::setStorageOpen, &App::storageOpen, ""},
    {"icloudDialog", &App::setIcloudOpen, &App::icloudOpen, "iCloudDetailsTitle"},
};

// Runs the event loop as the program does, deferred deletions included.
void runLoop(int millis) {
  QEventLoop loop;
  QTimer::singleShot(millis, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

class OverviewDialogsTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;
  std::unique_ptr<MainWindow> m_window;

  QQuickWindow* window() { return m_window->Window(); }
  App& app() { return m_h.app(); }

  DeviceState* show(devicesim::Profile phone) {
    m_window = std::make_unique<MainWindow>(app());
    if (!m_window->Load().ok()) return nullptr;
    const std::string udid = m_h.Attach(std::move(phone));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    if (d) WaitFor([&] { return One(window(), "inspectCard") != nullptr; });
    return d;
  }

  bool opens(const DialogCase& c) {
    (app().*c.open)(true);
    return WaitFor([&] { return IsOpen(window(), c.name); });
  }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() {
    m_window.reset();
    QVERIFY(m_h.End());
  }

  void eachDialogOpensAndClosesByItsButtonOrEscape() {
    QVERIFY(show(Phone("clean-iphone15")));
    for (const DialogCase& c : kDialogs) {
      // By the overview's own buttons where it has them.
      QVERIFY2(opens(c), c.name);
      if (*c.titleKey) {
        QCOMPARE(TextOf(InDialog(window(), c.name, "dialogTitle")),
                 QString::fromStdString(locales::Format("en", c.titleKey)));
      }
      Click(window(), InDialog(window(), c.name, "closeButton"));
      QVERIFY2(!(app().*c.isOpen)(), c.name);
      QVERIFY(WaitFor([&] { return !IsOpen(window(), c.name); }));

      QVERIFY(opens(c));
      QTest::keyClick(window(), Qt::Key_Escape);
      QVERIFY2(!(app().*c.isOpen)(), c.name);
      QVERIFY(WaitFor([&] { return !IsOpen(window(), c.name); }));
    }
    Click(window(), One(window(), "batteryDetailsButton"));
    QVERIFY(app().batteryOpen());
    QVERIFY(WaitFor([&] { return IsOpen(window(), "batteryDialog"); }));
  }

  void aLanguageSwitchKeepsTheDialogOpenInTheNewLanguage() {
    QVERIFY(show(Phone("clean-iphone15")));
    QVERIFY(opens(kDialogs[1]));
    QCOMPARE(TextOf(Within(window(), InDialog(window(), "batteryDialog", "chargingRow"), "kvValue")),
             QString("Charging · 5.1 W"));
    app().setLanguage("de");
    const QString charging = QString::fromStdString(
        locales::Format("de", "chargingWatts", {{"state", locales::Format("de", "chargingNow")}, {"watts", 5.1}}));
    // The overview in German is built in the background.
    QVERIFY(WaitFor([&] {
      return TextOf(Within(window(), InDialog(window(), "batteryDialog", "chargingRow"), "kvValue")) == charging;
    }));
    QVERIFY(app().batteryOpen());
    QVERIFY(IsOpen(window(), "batteryDialog"));
    QCOMPARE(TextOf(InDialog(window(), "batteryDialog", "dialogTitle")),
             QString::fromStdString(locales::Format("de", "batteryDetailsTitle")));
  }

  // Every dialog is built again in each language under the event loop the
  // program runs, the old overview let go of while its screen follows.
  void everyDialogSurvivesLanguageSwitchesUnderTheProgramsLoop() {
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    d->inspect();
    QVERIFY(m_h.WaitPhase(d->Dev().UDID, DeviceState::Report));
    d->showOverview();
    runLoop(100);
    for (const DialogCase& c : kDialogs) {
      QVERIFY(opens(c));
      for (const char* lang : {"de", "zh-Hans", "en"}) {
        app().setLanguage(lang);
        runLoop(150);
        // The overview in the new language comes from the background: on a
        // busy machine its screen, and the dialog on it, may take longer.
        QVERIFY2(WaitFor([&] { return IsOpen(window(), c.name); }), c.name);
      }
      (app().*c.open)(false);
      runLoop(50);
    }
    QCOMPARE(d->OverviewData()->Lang, std::string("en"));
  }

  // A dialog never shows another phone's data: choosing another device closes it.
  void choosingAnotherDeviceClosesTheDialogs() {
    DeviceState* first = show(Phone("clean-iphone15"));
    QVERIFY(first);
    const std::string second = m_h.Attach(Phone("worn-battery-iphone8"));
    QVERIFY(m_h.WaitPhase(second, DeviceState::Overview));
    for (const DialogCase& c : kDialogs) (app().*c.open)(true);
    QVERIFY(IsOpen(window(), "icloudDialog") || IsOpen(window(), "batteryDialog"));
    app().select(QString::fromStdString(second));
    for (const DialogCase& c : kDialogs) QVERIFY2(!(app().*c.isOpen)(), c.name);
    QCoreApplication::processEvents();
    for (const DialogCase& c : kDialogs) QVERIFY2(!IsOpen(window(), c.name), c.name);
  }

  // Another screen shows no dialog; the overview shows it again while its switch is on.
  void aDialogComesBackWithTheOverview() {
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    d->inspect();
    QVERIFY(m_h.WaitPhase(d->Dev().UDID, DeviceState::Report));
    d->showOverview();
    QVERIFY(opens(kDialogs[2]));
    d->showReport();
    QVERIFY(WaitFor([&] { return !IsOpen(window(), "storageDialog"); }));
    QVERIFY(app().storageOpen());
    d->showOverview();
    QVERIFY(WaitFor([&] { return IsOpen(window(), "storageDialog"); }));
  }

  void theDetailsWidthAndColumnsFollowTheWindow() {
    QVERIFY(show(Phone("clean-iphone15")));
    QVERIFY(opens(kDialogs[0]));
    struct {
      int window;
      double width;
      int columns;
    } sizes[] = {{1000, 920, 2}, {1080, 1000, 3}, {2000, 1280, 3}};
    for (const auto& size : sizes) {
      window()->resize(size.window, 700);
      QTRY_COMPARE(One(window(), "detailsDialogBody")->width(), size.width);
      std::set<qreal> columns;
      for (QQuickItem* card : Named(window(), "sectionCard")) columns.insert(card->x());
      QCOMPARE(int(columns.size()), size.columns);
      // Never taller than the window allows: the rest scrolls.
      QVERIFY(One(window(), "detailsDialogBody")->height() <= window()->height() - 80);
    }
  }

  // Before an inspection the storage bar has no apps: System, Photos and
  // Other are drawn, Free only listed, and a note says why.
  void theStorageBarBeforeAnInspection() {
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    QVERIFY(opens(kDialogs[2]));
    QVERIFY(InDialog(window(), "storageDialog", "appsNote"));
    QQuickItem* bar = InDialog(window(), "storageDialog", "usageBar");
    QVERIFY(bar);
    QVariantList pieces;
    QVERIFY(QMetaObject::invokeMethod(bar, "pieces", Q_RETURN_ARG(QVariantList, pieces)));
    QCOMPARE(pieces.size(), 3);
    QStringList legend;
    for (QQuickItem* amount : Named(window(), "legendAmount")) legend << TextOf(amount);
    QCOMPARE(legend.size(), 4);
    QCOMPARE(legend.back(), QString("71.39 GB"));
    QCOMPARE(TextOf(InDialog(window(), "storageDialog", "dialogTitle")), QString("Storage details · 128 GB"));
    QVERIFY(InDialog(window(), "storageDialog", "chipCard"));
    QVERIFY(!InDialog(window(), "storageDialog", "limitsCard"));  // this phone reports none
  }

  // The storage controller's limits read in the monospace font, in a card of their own.
  void theTransferLimitsAreShownInMonospace() {
    devicesim::Profile phone = Phone("clean-iphone15");
    plistx::Dictionary* io = phone.dict["IORegistry"].AsDict();
    QVERIFY(io && (*io)["Entries"].IsArray());
    for (plistx::Value& entry : *(*io)["Entries"].AsArray()) {
      plistx::Dictionary* fields = entry.AsDict();
      if (plistx::String(plistx::Path(*fields, {"Class"})).value_or("") != "AppleANS3NVMeController") continue;
      (*(*fields)["Properties"].AsDict())["IOMaximumSegmentByteCountRead"] = int64_t(1048576);
    }
    QVERIFY(show(std::move(phone)));
    QVERIFY(opens(kDialogs[2]));
    QQuickItem* limits = InDialog(window(), "storageDialog", "limitsCard");
    QVERIFY(limits);
    QQuickItem* value = Within(window(), limits, "kvValue");
    QCOMPARE(TextOf(value), QString("1048576"));
    QCOMPARE(value->property("font").value<QFont>().family(), QString("monospace"));
    const QQuickItem* chip = InDialog(window(), "storageDialog", "chipCard");
    QCOMPARE(chip->width(), limits->width());  // the row is shared equally
  }

  // A battery without health or cycles shows neither, and no ring.
  void aBatteryWithoutHealthShowsNoRing() {
    DeviceState* d = show(Phone("lockdown-battery-iphone8"));
    QVERIFY(d);
    QVERIFY(d->OverviewData()->Battery);
    QVERIFY(One(window(), "noHealth"));
    QVERIFY(opens(kDialogs[1]));
    QVERIFY(!InDialog(window(), "batteryDialog", "ring"));
    QVERIFY(!InDialog(window(), "batteryDialog", "healthValue"));
  }
};

QTEST_MAIN(OverviewDialogsTest)
#include "overview_dialogs_test.moc"
