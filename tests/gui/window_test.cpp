// The window as a whole: it loads, shows device texts as plain text,
// follows the language, and refuses to start without a display; and the
// pieces under it: queued posting, catalogue texts for QML, languages.
#include <chrono>
#include <functional>

#include <QEventLoop>
#include <QJSValue>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>
#include <vector>

#include "gui/common/languages.h"
#include "gui/app/main_window.h"
#include "gui/common/poster.h"
#include "gui/overview/overview_object.h"
#include "gui/report/report_object.h"
#include "gui_fixture.h"
#include "locales/format.h"

using namespace gui;
using namespace gui::testing;

namespace {

void collectItems(QQuickItem* item, std::vector<QQuickItem*>& out) {
  out.push_back(item);
  for (QQuickItem* child : item->childItems()) collectItems(child, out);
}

std::vector<QQuickItem*> itemsOf(QQuickWindow* window) {
  std::vector<QQuickItem*> items;
  collectItems(window->contentItem(), items);
  return items;
}

// A bare environment for running the program, keeping the sanitizers'
// settings of the sanitizer build.
QProcessEnvironment programEnvironment() {
  const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env;
  env.insert("PATH", "/usr/bin:/bin");
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (mine.contains(name)) env.insert(name, mine.value(name));
  }
  return env;
}

// Runs the application's own kind of event loop (not processEvents) for
// millis: deferred deletions and polishing happen as they do in the program.
void runLoop(int millis) {
  QEventLoop loop;
  QTimer::singleShot(millis, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs that loop until done() holds, for a minute at most.
bool runLoopUntil(const std::function<bool()>& done) {
  for (int waited = 0; !done() && waited < 60000; waited += 50) runLoop(50);
  return done();
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() { QVERIFY(m_h.End()); }

  // A device named like markup shows those characters: every text item
  // that holds markup-looking text shows it as plain text.
  void deviceTextsAreShownAsPlainText() {
    MainWindow window(m_h.app());
    QVERIFY(window.Load().ok());
    devicesim::Profile phone = Phone("clean-iphone15");
    const QString name = "<img src=\"file:///nonexistent.png\"><b>Mallory</b>";
    SetRootValue(phone, "DeviceName", name.toStdString());
    const std::string udid = m_h.Attach(std::move(phone));
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));
    QCOMPARE(m_h.Device(udid)->title(), name);
    QCoreApplication::processEvents();

    bool shown = false;
    for (QQuickItem* item : itemsOf(window.Window())) {
      const QVariant text = item->property("text");
      if (!text.isValid() || !text.toString().contains('<')) continue;
      shown = shown || text.toString().contains(name);
      const QVariant format = item->property("textFormat");
      if (!format.isValid()) continue;  // an input field: always plain
      QVERIFY2(format.toInt() == Qt::PlainText,
               qPrintable(QString("%1 shows %2 as format %3").arg(item->metaObject()->className(), text.toString()).arg(format.toInt())));
    }
    QVERIFY(shown);
  }

  void theWindowFollowsTheLanguage() {
    MainWindow window(m_h.app());
    QVERIFY(window.Load().ok());
    QCOMPARE(window.Window()->title(), QString("Tarnwick · iPhone management"));
    m_h.app().setLanguage("zh-Hans");
    QCOMPARE(window.Window()->title(), QString::fromStdString("Tarnwick · " + locales::Format("zh-Hans", "appTagline")));
    QCOMPARE(m_h.app().languageIndex(), 0);
    m_h.app().setLanguage("de-CH");
    QCOMPARE(m_h.app().languageIndex(), 2);
    m_h.app().setLanguage("fr");
    QCOMPARE(m_h.app().languageIndex(), -1);
  }

  // Every screen is built again in the new language while a report shows,
  // under the event loop the program runs, also when the switches come
  // faster than the screens are made; once all is shown, only the current
  // report and overview objects are left.
  void switchingTheLanguageWhileAReportShows() {
    MainWindow window(m_h.app());
    QVERIFY(window.Load().ok());
    const std::string udid = m_h.Attach(Phone("clean-iphone15"));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    QVERIFY(d);
    runLoop(200);
    d->inspect();
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Report));
    runLoop(200);
    for (const char* lang : {"de", "zh-Hans", "en"}) {
      m_h.app().setLanguage(lang);
      QVERIFY(runLoopUntil([&] { return d->ReportData()->Lang == lang; }));
      runLoop(200);
    }
    for (const char* lang : {"de", "zh-Hans", "en", "de"}) m_h.app().setLanguage(lang);
    QVERIFY(runLoopUntil([&] { return d->UpToDate(); }));
    runLoop(300);
    d->showOverview();
    runLoop(100);
    m_h.app().setLanguage("en");
    QVERIFY(runLoopUntil([&] { return d->UpToDate(); }));
    // The screens asked for on the way are made (on busy cores that takes a
    // while) and given up, and with them the objects they were made for.
    const auto onlyCurrent = [&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return d->findChildren<ReportObject*>().size() == 1 && d->findChildren<OverviewObject*>().size() == 1;
    };
    QVERIFY(runLoopUntil(onlyCurrent));
  }

  // Qt Quick's save dialog labels its fields itself: the window gives it
  // the catalogue's words in its language, and leaves Qt's other words be.
  void qtsOwnDialogWordsFollowTheLanguage() {
    MainWindow window(m_h.app());
    QVERIFY(window.Load().ok());
    const auto said = [](const char* source) { return QCoreApplication::translate("FileDialog", source); };
    QCOMPARE(said("File name"), QString("File name"));
    m_h.app().setLanguage("de");
    QCOMPARE(said("File name"), QString("Dateiname"));
    m_h.app().setLanguage("zh-Hans");
    QCOMPARE(said("Filter"), QString::fromStdString(locales::Format("zh-Hans", "saveDialogFormat")));
    QCOMPARE(QCoreApplication::translate("FontDialog", "Filter"), QString("Filter"));
    QCOMPARE(QCoreApplication::translate("FileDialog", "Open"), QString("Open"));
  }

  void textsFormatCatalogueMessagesForQml() {
    MainWindow window(m_h.app());
    QVERIFY(window.Load().ok());
    QQmlEngine& engine = window.Engine();
    const auto eval = [&](const char* code) { return engine.evaluate(code).toString(); };
    // The singleton is reached through the engine's global object only via QML;
    // evaluate with the App exposed as a JS value.
    engine.globalObject().setProperty("app", engine.newQObject(&m_h.app()));
    QCOMPARE(eval("app.texts.get('profileCount', {count: 1})"), QString("1 profile"));
    QCOMPARE(eval("app.texts.get('profileCount', {count: 3})"), QString("3 profiles"));
    QCOMPARE(eval("app.texts.get('retry')"), QString("Retry"));
    m_h.app().setLanguage("de");
    QCOMPARE(eval("app.texts.get('retry')"), QString::fromStdString(locales::Format("de", "retry")));
  }

  void languagesAreNamedInThemselves() {
    QCOMPARE(LanguageTags(), (QStringList{"zh-Hans", "en", "de"}));
    QCOMPARE(LanguageNames(), (QStringList{"中文（简体）", "English", "Deutsch"}));
    QCOMPARE(LanguageIndex("zh-CN"), 0);
    QCOMPARE(LanguageIndex("en-GB"), 1);
  }

  // Results reach the interface thread as queued calls, never on the
  // thread that posts them, and not at all once the target is gone.
  void postedCallsRunQueuedOnTheTargetsThread() {
    QObject target;
    auto poster = std::make_shared<Poster>(&target);
    QThread* ran = nullptr;
    QVERIFY(poster->Post([&] { ran = QThread::currentThread(); }));
    QCOMPARE(ran, nullptr);  // not run on the spot, even from the target's own thread
    QVERIFY(WaitFor([&] { return ran != nullptr; }));
    QCOMPARE(ran, QThread::currentThread());

    ran = nullptr;
    std::thread([&] { poster->Post([&] { ran = QThread::currentThread(); }); }).join();
    QVERIFY(WaitFor([&] { return ran != nullptr; }));
    QCOMPARE(ran, QThread::currentThread());

    poster->Detach();
    QVERIFY(!poster->Post([&] { ran = nullptr; }));
    QCoreApplication::processEvents();
    QVERIFY(ran != nullptr);
  }

  // A burst of posted calls (twenty phones announced at once) runs in the
  // order posted but over several turns of the event loop, so that what the
  // loop has waiting (drawing, input) gets its turn between them.
  void aBurstOfPostedCallsLeavesTheLoopTurnsBetween() {
    QObject target;
    auto poster = std::make_shared<Poster>(&target);
    constexpr int kCalls = 20;
    std::vector<int> order;
    for (int i = 0; i < kCalls; ++i) {
      QVERIFY(poster->Post([&order, i] {
        order.push_back(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }));
    }
    int doneWhenTheLoopTurned = -1;
    QMetaObject::invokeMethod(
        &target, [&] { doneWhenTheLoopTurned = int(order.size()); }, Qt::QueuedConnection);
    QVERIFY(WaitFor([&] { return order.size() == size_t(kCalls); }));
    QVERIFY2(doneWhenTheLoopTurned > 0 && doneWhenTheLoopTurned < kCalls,
             qPrintable(QString::number(doneWhenTheLoopTurned)));
    for (int i = 0; i < kCalls; ++i) QCOMPARE(order[size_t(i)], i);
  }

  // The program itself, asked to quit (as Ctrl-C does) while a pairing
  // request hangs on the phone: it closes and ends cleanly without waiting
  // for the blocked call.
  void theProgramQuitsWhileADeviceCallHangs() {
    devicesim::Profile phone = Phone("untrusted-iphone13");
    phone.faults.hangOn = "Pair";
    m_h.Attach(std::move(phone));
    QProcess tarnwick;
    QProcessEnvironment env = programEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("USBMUXD_SOCKET_ADDRESS", QString::fromStdString(m_h.sim().Address()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_h.Dir()));  // the window's settings
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_h.Dir()));    // the host identity
    tarnwick.setProcessEnvironment(env);
    tarnwick.start(TARNWICK_BINARY, {"-lang", "en"});
    QVERIFY(tarnwick.waitForStarted());
    QTest::qWait(1500);  // the window is up and the pairing request sent
    QCOMPARE(tarnwick.state(), QProcess::Running);
    tarnwick.terminate();
    QVERIFY(tarnwick.waitForFinished(60000));
    QCOMPARE(tarnwick.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tarnwick.exitCode(), 0);
  }

  void withoutADisplayTheWindowRefusesToStart() {
    QProcess tarnwick;
    QProcessEnvironment env = programEnvironment();
    tarnwick.setProcessEnvironment(env);
    tarnwick.start(TARNWICK_BINARY, {"-lang", "de"});
    QVERIFY(tarnwick.waitForFinished(60000));
    QCOMPARE(tarnwick.exitCode(), 1);
    QVERIFY(QString::fromUtf8(tarnwick.readAllStandardError())
                .contains(QString::fromStdString(locales::Format("de", "errorNoDisplay"))));
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
