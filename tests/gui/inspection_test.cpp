// The quick read and the overview, an inspection with its progress and its
// report, a language switch that rebuilds both from what was read, and
// tasks that lose their phone (detach) or are superseded (a new task).
#include <QTest>

#include "gui_fixture.h"
#include "inspect/checks/analysis.h"
#include "inspect/overview/overview.h"
#include "inspect/collect/step.h"

using namespace gui;
using namespace gui::testing;
using inspect::Step;

class InspectionTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;

  // A phone in the overview phase.
  DeviceState* overviewOf(devicesim::Profile phone) {
    const std::string udid = m_h.Attach(std::move(phone));
    return m_h.WaitPhase(udid, DeviceState::Overview);
  }

  // The inspection names a read that comes after the device information:
  // the steps are told as the reads finish in order, so the device
  // information is whole by then, while the reads after it overlap and
  // which of them is named at a given moment is not fixed.
  static bool pastTheDeviceInformation(const DeviceState& d) {
    for (Step later : {Step::Diagnostics, Step::Analytics, Step::Apps, Step::Jailbreak, Step::Profiles}) {
      if (d.step() == QString::fromStdString(inspect::StepText(later, "en"))) return true;
    }
    return false;
  }

 private slots:
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() { QVERIFY(m_h.End()); }

  void theQuickReadGivesTheOverview() {
    DeviceState* d = overviewOf(Phone("clean-iphone15"));
    QVERIFY(d);
    QVERIFY(d->hasInfo());
    QVERIFY(!d->hasReport());
    QVERIFY(!d->Raw());
    auto overview = d->OverviewData();
    QVERIFY(overview);
    QCOMPARE(overview->Lang, std::string("en"));
    QCOMPARE(overview->Fields, inspect::Describe(*d->Info(), d->InfoTime(), "en").Fields);
    QCOMPARE(d->title().toStdString(), overview->Summary.DeviceName);
    QCOMPARE(d->subtitle(), QString("iPhone 15 · 128 GB"));
    QVERIFY(d->step().isEmpty());
    QVERIFY(d->errorText().isEmpty());
  }

  void anInspectionReportsEachStepThenGivesTheReport() {
    DeviceState* d = overviewOf(Phone("clean-iphone15"));
    QVERIFY(d);
    Recorder record(d);
    d->inspect();
    QCOMPARE(d->phase(), int(DeviceState::Inspecting));
    QCOMPARE(d->statusColor(), QString("info"));
    QCOMPARE(d->step(), QString("Inspecting"));
    QVERIFY(d->hasInfo());  // kept while the inspection runs
    QVERIFY(m_h.WaitPhase(d->Dev().UDID, DeviceState::Report));

    std::vector<QString> expected{"Inspecting"};
    for (Step s : {Step::DeviceInfo, Step::Diagnostics, Step::Analytics, Step::Apps, Step::Jailbreak, Step::Profiles}) {
      expected.push_back(QString::fromStdString(inspect::StepText(s, "en")));
    }
    QCOMPARE(record.Steps(), expected);
    QVERIFY(d->hasReport());
    auto report = d->ReportData();
    QCOMPARE(report->Text(), inspect::Analyze(*d->Raw(), d->RawTime(), "en").Text());
    QCOMPARE(report->Time, d->RawTime());
    const char* colors[] = {"muted", "success", "info", "warning", "danger"};
    QCOMPARE(d->statusColor(), QString(colors[int(report->Verdict().second)]));

    // The report bar's overview button and back; the report stays.
    d->showOverview();
    QCOMPARE(d->phase(), int(DeviceState::Overview));
    QCOMPARE(d->statusColor(), QString(colors[int(report->Verdict().second)]));
    d->showReport();
    QCOMPARE(d->phase(), int(DeviceState::Report));
  }

  // The overview and report are built again in the background in the new
  // language from the data already read, with its collection time; the phone is not asked
  // again (every connection to it would be refused, and none is tried).
  // What was handed out before the switch stays valid.
  void aLanguageSwitchRebuildsFromWhatWasReadWithoutTheDevice() {
    DeviceState* d = overviewOf(Phone("clean-iphone15"));
    QVERIFY(d);
    d->inspect();
    QVERIFY(m_h.WaitPhase(d->Dev().UDID, DeviceState::Report));
    const std::string udid = d->Dev().UDID;
    auto faults = m_h.sim().GetFaults(udid);
    QVERIFY(faults.ok());
    faults->refuseConnects = 1000;
    QVERIFY(m_h.sim().SetFaults(udid, *faults).ok());
    auto englishReport = d->ReportData();
    auto englishOverview = d->OverviewData();
    const std::string englishText = englishReport->Text();

    m_h.app().setLanguage("de");
    // Built in the background: the English screens stay until then.
    QCOMPARE(d->ReportData(), englishReport);
    QVERIFY(WaitFor([&] { return d->ReportData()->Lang == "de"; }));
    QCOMPARE(d->ReportData()->Text(), inspect::Analyze(*d->Raw(), d->RawTime(), "de").Text());
    QCOMPARE(d->OverviewData()->Lang, std::string("de"));
    QCOMPARE(d->OverviewData()->Fields, inspect::Describe(*d->Raw(), d->RawTime(), "de").Fields);
    QCOMPARE(d->phase(), int(DeviceState::Report));
    QCOMPARE(englishReport->Text(), englishText);
    QCOMPARE(englishOverview->Lang, std::string("en"));
    QCOMPARE(m_h.app().windowTitle(), QString("Tarnwick · iPhone-Verwaltung"));

    QTest::qWait(200);  // let anything that might reach for the phone do so
    QCOMPARE(m_h.sim().GetFaults(udid)->refuseConnects, 1000);
    QVERIFY(!d->Err());
  }

  // The phone is unplugged in the middle of an inspection: its entry stays
  // (what was read is reported), its task ends without the phone, and
  // closing the entry removes it.
  void detachingDuringAnInspectionEndsItWithoutThePhone() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = UdidOf(phone);
    DeviceState* d = overviewOf(std::move(phone));
    QVERIFY(d);
    auto faults = m_h.sim().GetFaults(udid);
    faults->delayMillis = 30;
    QVERIFY(m_h.sim().SetFaults(udid, *faults).ok());
    d->inspect();
    QVERIFY(WaitFor([&] { return pastTheDeviceInformation(*d); }));
    QVERIFY(m_h.sim().Detach(udid));
    QVERIFY(WaitFor([] { return RunningTasks() == 1; }));  // only the watcher is left
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Report));
    QVERIFY(!d->connected());
    m_h.app().close(d->udid());
    QVERIFY(m_h.app().Devices().empty());
  }

  // A new task for the same phone makes the old one's results void: an
  // inspection overtaken by a reconnection changes nothing.
  void aSupersededTaskChangesNothing() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = UdidOf(phone);
    DeviceState* d = overviewOf(std::move(phone));
    QVERIFY(d);
    auto faults = m_h.sim().GetFaults(udid);
    faults->delayMillis = 20;
    QVERIFY(m_h.sim().SetFaults(udid, *faults).ok());
    d->inspect();
    QVERIFY(WaitFor([&] { return pastTheDeviceInformation(*d); }));
    d->Start();
    Recorder record(d);
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Overview));
    QVERIFY(WaitFor([] { return RunningTasks() == 1; }));  // the old inspection is over too
    QCoreApplication::processEvents();
    QVERIFY(!record.Saw(DeviceState::Inspecting) && !record.Saw(DeviceState::Report));
    for (const QString& step : record.Steps()) {
      QVERIFY2(step == "Connecting to the device" || step == "Reading the device information", qPrintable(step));
    }
    QVERIFY(!d->hasReport());
  }

  void aFailedInspectionKeepsTheQuickReadAndRetryInspectsAgain() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const std::string udid = UdidOf(phone);
    DeviceState* d = overviewOf(std::move(phone));
    QVERIFY(d);
    auto faults = m_h.sim().GetFaults(udid);
    faults->refuseConnects = 1;
    QVERIFY(m_h.sim().SetFaults(udid, *faults).ok());
    d->inspect();
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Error));
    QVERIFY(!d->errorText().isEmpty());
    QVERIFY(d->hasInfo());
    d->retry();
    QCOMPARE(d->phase(), int(DeviceState::Inspecting));
    QVERIFY(m_h.WaitPhase(udid, DeviceState::Report));
  }
};

QTEST_MAIN(InspectionTest)
#include "inspection_test.moc"
