// The window and the inspection history: each finished inspection is
// recorded (not while the setting is off, and a store that fails costs
// only a warning), the history view lists a device's inspections newest
// first with its chart, and the sidebar says where inspections go.
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "gui/app/main_window.h"
#include "gui/history/history_work.h"
#include "gui/history/recording_setting.h"
#include "gui_fixture.h"
#include "history/front_end.h"
#include "history/from_report.h"
#include "history/store.h"
#include "locales/format.h"
#include "screen_items.h"

using namespace gui;
using namespace gui::testing;

namespace {

QString en(const char* key, const locales::Args& args = {}) {
  return QString::fromStdString(locales::Format("en", key, args));
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;
  std::unique_ptr<MainWindow> m_window;

  QQuickWindow* window() { return m_window->Window(); }

  bool loadWindow() {
    m_window = std::make_unique<MainWindow>(m_h.app());
    return m_window->Load().ok();
  }

  // The inspections of the device with key in the App's store.
  std::vector<history::Listing> listed(const std::string& key) {
    auto store = history::Store::Open(m_h.app().recording()->Location());
    if (!store.ok()) {
      qWarning("%s", store.error().Text().c_str());
      return {};
    }
    return (*store)->Find(key).ValueOrBecauseErrorIsIgnored({});
  }

  // Inspects d and waits for its report.
  bool inspect(DeviceState* d) {
    d->inspect();
    return m_h.WaitPhase(d->Dev().UDID, DeviceState::Report) != nullptr;
  }

  // Restarts the App, recording at location ("" for the default file).
  bool restartWith(const std::string& location) {
    m_window.reset();
    if (!m_h.End()) return false;
    m_h.historyDB = location;
    return m_h.Begin();
  }

 private slots:
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() {
    m_window.reset();
    QVERIFY(m_h.End());
  }

  // Recorded in the store under this computer's name with the report's
  // verdict; with the setting off the next inspection is not, and the
  // setting stays off for the next start.
  void aFinishedInspectionIsRecordedUnlessTheSettingIsOff() {
    QVERIFY(m_h.app().recording()->on());
    QSignalSpy recorded(m_h.app().recording(), &HistoryRecording::recorded);
    DeviceState* d = m_h.WaitPhase(m_h.Attach(Phone("clean-iphone15")), DeviceState::Overview);
    QVERIFY(d);
    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return recorded.count() == 1; }));
    const std::string key = HistoryKey(*d->Raw());
    QVERIFY(!key.empty());
    std::vector<history::Listing> found = listed(key);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].Verdict, d->ReportData()->VerdictCode());
    QCOMPARE(found[0].Station, history::LocalStation());
    QCOMPARE(found[0].Time, d->RawTime());

    m_h.app().recording()->setOn(false);
    QVERIFY(!SavedRecording());
    QVERIFY(inspect(d));
    // Recording again: had the inspection before been recorded, its record
    // would have begun first and be there by now.
    m_h.app().recording()->setOn(true);
    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return recorded.count() == 2; }));
    found = listed(key);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found[0].Time, d->RawTime());

    m_h.app().recording()->setOn(false);
    QVERIFY(!HistoryRecording("en", "", nullptr).on());  // as the next start finds it
  }

  // A store that cannot be opened: the report shows all the same, and a
  // warning says that the inspection was not recorded and why.
  void aFailingStoreStillShowsTheReportAndWarns() {
    QVERIFY(restartWith("/dev/null/history.sqlite"));
    QSignalSpy toasts(&m_h.app(), &App::toast);
    DeviceState* d = m_h.WaitPhase(m_h.Attach(Phone("clean-iphone15")), DeviceState::Overview);
    QVERIFY(d);
    QVERIFY(inspect(d));
    QVERIFY(d->hasReport());
    QVERIFY(WaitFor([&] { return toasts.count() == 1; }));
    const QString text = toasts[0][0].toString();
    QVERIFY2(text.startsWith(en("historyNotRecorded", {{"error", ""}})), qPrintable(text));
    QVERIFY2(text.contains("/dev/null/history.sqlite"), qPrintable(text));
    QCOMPARE(d->phase(), int(DeviceState::Report));
    QVERIFY(d->hasReport());
  }

  // From the overview before any inspection: the empty state. After three
  // inspections, from the report: newest first, and the chart's points
  // oldest first; a new inspection shows while the view is open.
  void theHistoryViewListsTheDevicesInspectionsNewestFirst() {
    QVERIFY(loadWindow());
    QSignalSpy recorded(m_h.app().recording(), &HistoryRecording::recorded);
    DeviceState* d = m_h.WaitPhase(m_h.Attach(Phone("clean-iphone15")), DeviceState::Overview);
    QVERIFY(d);
    QVERIFY(WaitFor([&] { return One(window(), "historyButton") != nullptr; }));
    Click(window(), One(window(), "historyButton"));
    QVERIFY(WaitFor([&] { return TextOf(One(window(), "historyState")) == en("historyEmpty"); }));
    QVERIFY(One(window(), "historyChart") == nullptr);
    m_h.app().setHistoryOpen(false);

    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return recorded.count() == 1; }));
    // Two earlier inspections of the same phone, its battery fresher then.
    auto store = history::Store::Open(m_h.app().recording()->Location());
    QVERIFY(store.ok());
    auto live = history::RecordHere(*d->ReportData(), *d->Raw());
    QVERIFY(live.ok());
    const std::vector<std::pair<double, int64_t>> earlier = {{97.0, 40}, {99.0, 10}};  // newer first
    for (size_t i = 0; i < earlier.size(); ++i) {
      history::Inspection before = *live;
      before.Time -= std::chrono::hours(24 * 30 * (i + 1));
      before.Station = "desk-" + std::to_string(i + 2);
      before.Battery.Health = earlier[i].first;
      before.Battery.Cycles = earlier[i].second;
      QVERIFY((*store)->Record(before).ok());
    }

    QVERIFY(WaitFor([&] { return One(window(), "historyButton") != nullptr; }));
    Click(window(), One(window(), "historyButton"));
    QVERIFY(WaitFor([&] { return Named(window(), "historyRow").size() == 3; }));
    std::vector<QString> stations;
    for (QQuickItem* row : Named(window(), "historyRow")) stations.push_back(row->property("station").toString());
    QCOMPARE(stations, (std::vector<QString>{QString::fromStdString(history::LocalStation()), "desk-2", "desk-3"}));

    QQuickItem* chart = One(window(), "historyChart");
    QVERIFY(chart);
    const QVariantList health = chart->property("health").toList();
    const QVariantList cycles = chart->property("cycles").toList();
    QCOMPARE(health.size(), 3);
    QCOMPARE(health[0].toDouble(), 99.0);
    QCOMPARE(health[1].toDouble(), 97.0);
    QCOMPARE(health[2].toDouble(), live->Battery.Health.value_or(std::nan("")));
    QCOMPARE(cycles[0].toLongLong(), 10);
    QCOMPARE(cycles[1].toLongLong(), 40);
    QCOMPARE(cycles[2].toLongLong(), live->Battery.Cycles.value_or(-1));

    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return Named(window(), "historyRow").size() == 4; }));
    QVERIFY(m_h.app().historyOpen());
  }

  // The return case: a phone inspected, its battery swapped, inspected
  // again. Once the second inspection is recorded its report warns about
  // the battery and names the first inspection, and so it does again
  // after a language switch rebuilds it; the first report compares with
  // nothing.
  void theReportSaysWhatChangedSinceTheLastInspection() {
    QSignalSpy recorded(m_h.app().recording(), &HistoryRecording::recorded);
    const std::string udid = m_h.Attach(Phone("clean-iphone15"));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    QVERIFY(d);
    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return recorded.count() == 1; }));
    const auto sinceLast = [&](const inspect::Report& r, std::string_view title) -> const inspect::Check* {
      for (const inspect::Check& c : r.Checks) {
        if (c.TitleKey == title) return &c;
      }
      return nullptr;
    };
    QVERIFY(!sinceLast(*d->ReportData(), "checkBatterySinceLast"));
    QVERIFY(!sinceLast(*d->ReportData(), "checkSinceLast"));

    auto swapped = m_h.sim().SwapParts(udid, {"battery"});
    QVERIFY(swapped.ok());
    // The same phone back on another connection, its report kept.
    QVERIFY(WaitFor([&] { return d->connected() && d->HasLink(*swapped); }));
    QVERIFY(inspect(d));
    QVERIFY(WaitFor([&] { return sinceLast(*d->ReportData(), "checkBatterySinceLast") != nullptr; }));
    QCOMPARE(sinceLast(*d->ReportData(), "checkBatterySinceLast")->Status, inspect::Status::Warn);
    QCOMPARE(recorded.count(), 2);
    // Recorded as the report shows it: the comparison's warning is counted.
    auto store = history::Store::Open("");
    QVERIFY(store.ok());
    auto listed = (*store)->Find(udid);
    QVERIFY(listed.ok() && listed->size() == 2);
    auto newest = (*store)->Load(listed->front().ID);
    QVERIFY(newest.ok());
    const auto& shown = d->ReportData()->Checks;
    QCOMPARE(newest->Counts.Warn,
             int(std::count_if(shown.begin(), shown.end(), [](const auto& c) { return c.Status == inspect::Status::Warn; })));

    m_h.app().setLanguage("de");  // the report is made again in the background
    QVERIFY(WaitFor([&] { return d->ReportData()->Lang == "de"; }));
    const inspect::Check* battery = sinceLast(*d->ReportData(), "checkBatterySinceLast");
    QVERIFY(battery);
    QCOMPARE(battery->Status, inspect::Status::Warn);
    QCOMPARE(QString::fromStdString(battery->Title), QString("Batterie seit der letzten Prüfung"));
    // The report screen's card: when the phone was inspected before, and what changed.
    const QVariantMap card = d->reportObject()->property("sinceLast").toMap();
    QCOMPARE(card["title"].toString(), QString("Seit der letzten Prüfung"));
    QVERIFY(!card["fields"].toList().isEmpty());
  }

  // What the sidebar says about where inspections go: a server by its host
  // and database and never with its password, this computer, or nowhere.
  void theSidebarSaysWhereInspectionsGo() {
    struct Case {
      const char* name;
      std::string location;
      bool on;
      QString expected;
    };
    const QString server = "postgresql://db.shop.example:5433/tarnwick";
    const std::vector<Case> cases = {
        {"default file", "", true, en("sidebarPrivacyLocal")},
        {"server with a password", "postgresql://anna:s3cret@db.shop.example:5433/tarnwick?sslmode=require", true,
         en("sidebarPrivacyServer", {{"store", server.toStdString()}})},
        {"server with a password parameter", "postgres://db.shop.example:5433/tarnwick?password=s3cret", true,
         en("sidebarPrivacyServer", {{"store", server.toStdString()}})},
        {"recording off", "postgresql://anna:s3cret@db.shop.example:5433/tarnwick", false,
         en("sidebarPrivacyUnrecorded")},
    };
    for (const Case& c : cases) {
      QVERIFY(restartWith(c.location));
      m_h.app().recording()->setOn(c.on);
      QVERIFY(loadWindow());
      QVERIFY2(WaitFor([&] { return TextOf(One(window(), "privacyLine")) == c.expected; }), c.name);
      QVERIFY(One(window(), "recordSwitch")->property("checked").toBool() == c.on);
      m_h.app().setHistoryOpen(true);
      QVERIFY(WaitFor([&] { return One(window(), "historyWhere") != nullptr; }));
      for (const char* shown : {"privacyLine", "historyWhere"}) {
        QVERIFY2(!TextOf(One(window(), shown)).contains("s3cret"), c.name);
      }
    }

    // Turning recording off in the sidebar says so at once and is kept.
    QVERIFY(restartWith(""));
    QVERIFY(loadWindow());
    QVERIFY(WaitFor([&] { return One(window(), "recordSwitch") != nullptr; }));
    Click(window(), One(window(), "recordSwitch"));
    QVERIFY(!m_h.app().recording()->on());
    QVERIFY(!SavedRecording());
    QCOMPARE(TextOf(One(window(), "privacyLine")), en("sidebarPrivacyUnrecorded"));
  }
};

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
