// The window as a daily tool: a report that stays after its phone is
// unplugged, a phone pulled in the middle of an inspection, a new phone
// shown or marked new, the language kept across a restart, and the keys.
#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "gui/app/main_window.h"
#include "gui/app/saved_language.h"
#include "gui/common/clipboard.h"
#include "gui/report/report_export.h"
#include "gui_fixture.h"
#include "inspect/collect/step.h"
#include "locales/format.h"
#include "screen_items.h"

using namespace gui;
using namespace gui::testing;

namespace {

QString text(const std::string& lang, const char* key) { return QString::fromStdString(locales::Format(lang, key)); }

class HeldClipboard : public Clipboard {
 public:
  QString held;
  void SetText(const QString& text) override { held = text; }
  QString Text() const override { return held; }
};

}  // namespace

class DailyUseTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;
  std::unique_ptr<MainWindow> m_window;
  HeldClipboard m_clipboard;

  QQuickWindow* window() { return m_window->Window(); }

  bool openWindow() {
    m_window = std::make_unique<MainWindow>(m_h.app());
    if (!m_window->Load().ok()) return false;
    window()->resize(1180, 780);
    window()->requestActivate();
    return QTest::qWaitForWindowActive(window());
  }

  // A phone attached and read, in the overview.
  DeviceState* attached(devicesim::Profile phone) {
    const std::string udid = m_h.Attach(std::move(phone));
    return m_h.WaitPhase(udid, DeviceState::Overview);
  }

  DeviceState* inspected(devicesim::Profile phone) {
    DeviceState* d = attached(std::move(phone));
    if (d == nullptr) return nullptr;
    d->inspect();
    return m_h.WaitPhase(d->Dev().UDID, DeviceState::Report);
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    SetClipboard(&m_clipboard);
  }
  void cleanupTestCase() { SetClipboard(nullptr); }
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() {
    m_window.reset();
    QVERIFY(m_h.End());
  }

  // A loose cable: the report stays readable and marked until the phone is
  // back (the report still there) or the user closes it.
  void aReportStaysAfterUnpluggingUntilClosedOrBack() {
    QVERIFY(openWindow());
    devicesim::Profile phone = Phone("clean-iphone15");
    DeviceState* d = inspected(phone);
    QVERIFY(d);
    const std::string udid = d->Dev().UDID;
    const auto report = d->ReportData();

    QVERIFY(m_h.sim().Detach(udid));
    QVERIFY(WaitFor([&] { return !d->connected(); }));
    QCOMPARE(m_h.Device(udid), d);
    QCOMPARE(d->phase(), int(DeviceState::Report));
    QCOMPARE(d->subtitle(), text("en", "deviceDisconnected"));
    QCOMPARE(d->ReportData(), report);
    QVERIFY(WaitFor([&] { return One(window(), "disconnectedBanner") != nullptr; }));
    QCOMPARE(TextOf(One(window(), "disconnectedText")), text("en", "reportDisconnected"));
    Click(window(), One(window(), "copyButton"));
    QCOMPARE(m_clipboard.held, QString::fromStdString(report->Text()));
    QVERIFY(!One(window(), "inspectAgainButton")->isEnabled());

    // Plugged in again: connected, the same report on screen.
    QCOMPARE(m_h.Attach(phone), udid);
    QVERIFY(WaitFor([&] { return d->connected(); }));
    QCOMPARE(d->phase(), int(DeviceState::Report));
    QCOMPARE(d->ReportData(), report);
    QVERIFY(WaitFor([&] { return One(window(), "disconnectedBanner") == nullptr; }));

    // Unplugged again and closed by the user.
    QVERIFY(m_h.sim().Detach(udid));
    QVERIFY(WaitFor([&] { return One(window(), "closeReportButton") != nullptr; }));
    Click(window(), One(window(), "closeReportButton"));
    QVERIFY(WaitFor([&] { return m_h.Device(udid) == nullptr; }));
    QVERIFY(m_h.app().Devices().empty());
  }

  // Pulled mid-inspection: the phone stays on screen (the window does not
  // jump to the other one) and its report says it is incomplete, with what
  // was read.
  void aPhonePulledMidInspectionSaysSo() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = UdidOf(phone);
    phone.faults.delayMillis = 30;
    DeviceState* d = attached(std::move(phone));
    QVERIFY(d);
    QVERIFY(attached(Phone("repaired-iphone8")));
    QCOMPARE(m_h.app().current(), d);
    // The reads run side by side, so a step can be shown for a moment only:
    // the recorder sees each one, however briefly it stood.
    Recorder record(d);
    d->inspect();
    const QString diagnostics = QString::fromStdString(inspect::StepText(inspect::Step::Diagnostics, "en"));
    QVERIFY(WaitFor([&] {
      const std::vector<QString> steps = record.Steps();
      return std::find(steps.begin(), steps.end(), diagnostics) != steps.end();
    }));
    QVERIFY(m_h.sim().Detach(udid));
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Report));
    QCOMPARE(m_h.app().current(), d);
    QVERIFY(!d->connected());
    const inspect::Report& r = *d->ReportData();
    QVERIFY(!r.Errors.empty());
    QCOMPARE(QString::fromStdString(r.Errors.front()), text("en", "errorDisconnected"));
    QCOMPARE(r.UDID, udid);  // what was read before is there
    QVERIFY(!r.Summary.Serial.empty());
  }

  void aNewPhoneIsShownWhenNoneIsElseMarkedNew() {
    QVERIFY(openWindow());
    DeviceState* first = attached(Phone("clean-iphone15"));
    QVERIFY(first);
    QCOMPARE(m_h.app().current(), first);
    QVERIFY(!first->isNew());

    DeviceState* second = attached(Phone("repaired-iphone8"));
    QVERIFY(second);
    QCOMPARE(m_h.app().current(), first);  // the phone being read stays
    QVERIFY(second->isNew());
    QVERIFY(WaitFor([&] { return Named(window(), "newBadge").size() == 1; }));
    QCOMPARE(TextOf(Named(window(), "newBadge").front()), text("en", "deviceNew"));
    m_h.app().select(second->udid());
    QVERIFY(!second->isNew());

    // The shown phone leaves: the next one plugged in is shown.
    QVERIFY(m_h.sim().Detach(second->Dev().UDID));
    QVERIFY(WaitFor([&] { return m_h.app().Devices().size() == 1; }));
    DeviceState* third = attached(Phone("wifi-iphone"));
    QVERIFY(third);
    QCOMPARE(m_h.app().current(), third);
    QVERIFY(!third->isNew());
  }

  void theLanguagePickedIsKeptAcrossARestart() {
    QVERIFY(openWindow());
    QObject* picker = nullptr;
    for (QQuickItem* item : ItemsOf(window())) {
      if (item->inherits("QQuickComboBox") && item->property("model").toStringList() == m_h.app().languageNames()) {
        picker = item;
      }
    }
    QVERIFY(picker);
    const int german = int(m_h.app().languages().indexOf("de"));
    QVERIFY(QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, german)));
    QCOMPARE(m_h.app().lang(), QString("de"));

    // The next start, without -lang, in the language picked; -lang wins.
    m_window.reset();
    QCOMPARE(StartingLanguage("en", LanguageSource::System), std::string("de"));
    QCOMPARE(StartingLanguage("zh-Hans", LanguageSource::Flag), std::string("zh-Hans"));
    App again(StartingLanguage("en", LanguageSource::System));
    QCOMPARE(again.lang(), QString("de"));
    SaveLanguage("");
    QCOMPARE(StartingLanguage("en", LanguageSource::System), std::string("en"));
  }

  // The arrow keys move through the list; F5 inspects; on the report,
  // Ctrl+E exports and Ctrl+C copies; the way back is labelled.
  void theKeysWorkAsOnADesktop() {
    QVERIFY(openWindow());
    DeviceState* first = attached(Phone("clean-iphone15"));
    DeviceState* second = attached(Phone("dropped-iphonexs"));
    QVERIFY(first && second);
    QTest::keyClick(window(), Qt::Key_Down);
    QCOMPARE(m_h.app().current(), second);
    QTest::keyClick(window(), Qt::Key_Down);
    QCOMPARE(m_h.app().current(), second);  // stays at the end
    QTest::keyClick(window(), Qt::Key_Up);
    QCOMPARE(m_h.app().current(), first);

    Recorder record(first);
    QTest::keyClick(window(), Qt::Key_F5);
    QVERIFY(m_h.WaitPhase(first->Dev().UDID, DeviceState::Report));
    QVERIFY(record.Saw(DeviceState::Inspecting));
    QVERIFY(WaitFor([&] { return One(window(), "exportButton") != nullptr; }));

    auto* exporter = qobject_cast<ReportExporter*>(window()->contentItem()->findChild<QObject*>("reportExporter"));
    if (exporter == nullptr) {
      for (QQuickItem* item : ItemsOf(window())) {
        if (auto* found = item->findChild<ReportExporter*>("reportExporter")) exporter = found;
      }
    }
    QVERIFY(exporter);
    bool asked = false;
    exporter->SetPathChooser([&](const SaveRequest&, std::function<void(const SaveChoice&)> answer) {
      asked = true;
      answer({});
    });
    QTest::keyClick(window(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(asked);
    m_clipboard.held.clear();
    QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_clipboard.held, QString::fromStdString(first->ReportData()->Text()));

    QQuickItem* back = One(window(), "overviewButton");
    QVERIFY(back);
    QCOMPARE(TextOf(back), text("en", "actionBackToOverview"));
    Click(window(), back);
    QCOMPARE(first->phase(), int(DeviceState::Overview));
    Recorder again(first);  // while the toast of the copy still shows
    QTest::keyClick(window(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(m_h.WaitPhase(first->Dev().UDID, DeviceState::Report));
    QVERIFY(again.Saw(DeviceState::Inspecting));

    QCOMPARE(TextOf(One(window(), "aboutLine")), "Tarnwick " + m_h.app().version());
  }
};

QTEST_MAIN(DailyUseTest)
#include "daily_use_test.moc"
