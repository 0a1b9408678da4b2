// The report screen: the snapshot QML reads, identifier masking, the
// default export name, and the screen itself against simulated phones: a
// phone with problems and a clean one, hidden serials, copy, export to text,
// JSON and PDF, exports that fail, and device texts shown as plain text.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>
#include <set>
#include <sys/resource.h>

#include "gui/common/clipboard.h"
#include "gui/app/main_window.h"
#include "gui/report/report_export.h"
#include "gui/report/report_object.h"
#include "gui_fixture.h"
#include "history/since_last.h"
#include "inspect/report/mask.h"
#include "inspect/text/time_text.h"
#include "screen_items.h"
#include "locales/format.h"
#include "screen_items.h"

using namespace gui;
using namespace gui::testing;
using inspect::Check;
using inspect::Report;
using inspect::Status;

namespace {

QString text(const std::string& lang, const char* key, locales::Args args = {}) {
  return QString::fromStdString(locales::Format(lang, key, args));
}

class FakeClipboard : public Clipboard {
 public:
  bool takes = true;
  QString held;
  void SetText(const QString& text) override {
    if (takes) held = text;
  }
  QString Text() const override { return held; }
};

// Every object under root, items and plain objects (tooltips, dialogs) alike.
void collect(QObject* object, std::set<QObject*>& seen, std::vector<QObject*>& out) {
  if (object == nullptr || !seen.insert(object).second) return;
  out.push_back(object);
  for (QObject* child : object->children()) collect(child, seen, out);
  if (auto* item = qobject_cast<QQuickItem*>(object)) {
    for (QQuickItem* child : item->childItems()) collect(child, seen, out);
  }
}

std::vector<QObject*> objectsUnder(QObject* root) {
  std::set<QObject*> seen;
  std::vector<QObject*> out;
  collect(root, seen, out);
  return out;
}

// Every text the objects under root show or hold for a tooltip.
std::vector<QString> textsUnder(QObject* root) {
  std::vector<QString> texts;
  for (QObject* o : objectsUnder(root)) {
    for (const char* name : {"text", "plainText"}) {
      const QVariant value = o->property(name);
      if (value.isValid() && value.canConvert<QString>() && !value.toString().isEmpty()) {
        texts.push_back(value.toString());
      }
    }
  }
  return texts;
}

QObject* named(QObject* root, const QString& name) {
  for (QObject* o : objectsUnder(root)) {
    if (o->objectName() == name) return o;
  }
  return nullptr;
}

std::vector<QObject*> allNamed(QObject* root, const QString& name) {
  std::vector<QObject*> found;
  for (QObject* o : objectsUnder(root)) {
    if (o->objectName() == name) found.push_back(o);
  }
  return found;
}

QString textOf(QObject* o) { return o ? o->property("text").toString() : QString("<missing>"); }

Check check(std::string category, std::string title, Status status, std::string value = "") {
  Check c;
  c.Category = std::move(category);
  c.Title = std::move(title);
  c.Status = status;
  c.Value = std::move(value);
  return c;
}

QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
  return QString::fromUtf8(f.readAll());
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class ReportTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;
  std::unique_ptr<MainWindow> m_window;
  FakeClipboard m_clipboard;

  // The window showing the report of phone, once inspected.
  DeviceState* inspected(devicesim::Profile phone) {
    m_window = std::make_unique<MainWindow>(m_h.app());
    if (!m_window->Load().ok()) return nullptr;
    m_window->Window()->resize(1180, 780);
    const std::string udid = m_h.Attach(std::move(phone));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    if (d == nullptr) return nullptr;
    d->inspect();
    d = m_h.WaitPhase(udid, DeviceState::Report);
    if (d == nullptr || !WaitFor([&] { return page() != nullptr; })) return nullptr;
    return d;
  }

  // The report screen on show (not one the window is still making).
  QObject* page() {
    if (!m_window) return nullptr;
    for (QObject* o : allNamed(m_window->Window()->contentItem(), "reportPage")) {
      if (Shown(qobject_cast<QQuickItem*>(o))) return o;
    }
    return nullptr;
  }

  ReportExporter* exporter() { return qobject_cast<ReportExporter*>(named(page(), "reportExporter")); }

  // Clicks the middle of the named control with the mouse.
  void click(const char* control) {
    auto* item = qobject_cast<QQuickItem*>(named(page(), control));
    QVERIFY2(item != nullptr && item->isVisible(), control);
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window->Window(), Qt::LeftButton, {}, middle.toPoint());
  }

  // Exports the shown report to path (the chooser answers at once) and
  // returns the message shown.
  QString exportTo(const QString& path, int format = 0) {
    exporter()->SetPathChooser([path, format](const SaveRequest&, std::function<void(const SaveChoice&)> answer) {
      answer({path, format});
    });
    QSignalSpy toasts(&m_h.app(), &App::toast);
    // A file that is there is replaced: the user agrees.
    const QMetaObject::Connection agreeing =
        connect(exporter(), &ReportExporter::replaceRequested, this, [this] { exporter()->replace(true); });
    click("exportButton");
    disconnect(agreeing);
    if (!WaitFor([&] { return toasts.count() > 0; })) return "<no message>";
    return toasts.first().first().toString();
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    setenv("TZ", "UTC", 1);
    tzset();
    SetClipboard(&m_clipboard);
  }
  void cleanupTestCase() { SetClipboard(nullptr); }
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() {
    m_window.reset();
    QVERIFY(m_h.End());
    QVERIFY(!ReportExporter::Busy());
  }

  // ---- Masking and names, without a phone.

  void theExportNameHoldsASafeSerialAndTheTime_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("real serial") << "ABCDEFGHIJKL" << "inspection-report-ABCDEFGHIJKL-20240305-1407.txt";
    QTest::newRow("no serial") << "" << "inspection-report-20240305-1407.txt";
    QTest::newRow("path") << "../../etc/passwd" << "inspection-report-_._.._etc_passwd-20240305-1407.txt";
    QTest::newRow("leading dot") << ".hidden" << "inspection-report-_hidden-20240305-1407.txt";
    QTest::newRow("spaces and controls") << "A B\tC\nD" << "inspection-report-A_B_C_D-20240305-1407.txt";
    QTest::newRow("non-ASCII") << "序列号Ä" << "inspection-report-____-20240305-1407.txt";
    QTest::newRow("long") << QString(300, 'A') << "inspection-report-" + QString(64, 'A') + "-20240305-1407.txt";
  }
  // The report screen shows the comparison with the previous inspection
  // as its own card, from the report's section; a report not compared
  // shows none.
  void theComparisonWithThePreviousInspectionIsGivenToTheScreen() {
    history::Inspection before;
    before.ID = 7;
    before.Time = inspect::Time(std::chrono::seconds(1709647629));
    before.Station = "desk-2";
    before.Battery.Serial = "F8Y33516A7N0000RRD";
    history::Inspection now = before;
    now.Battery.Serial = "F8Y50231B2K0000RRM";
    Report r;
    r.Lang = "de";
    QVERIFY(ReportObject(std::make_shared<Report>(r)).sinceLast().isEmpty());
    history::AddSinceLast(r, now, before);
    const ReportObject shown(std::make_shared<Report>(r));
    const QVariantMap card = shown.sinceLast();
    QCOMPARE(card["title"].toString(), text("de", "sectionSinceLast"));
    QStringList values;
    for (const QVariant& f : card["fields"].toList()) values << f.toMap()["value"].toString();
    QCOMPARE(values, (QStringList{"2024-03-05 14:07:09", "desk-2", "7", text("de", "sinceLastBatterySwapped")}));
    // The earlier battery's serial is hidden with the others.
    const QString detail = QString::fromStdString(r.Checks.back().Detail);
    QVERIFY(detail.contains("F8Y33516A7N0000RRD"));
    QVERIFY(!shown.mask(detail, true).contains("F8Y33516A7N0000RRD"));
  }

  void theExportNameHoldsASafeSerialAndTheTime() {
    QFETCH(QString, serial);
    QFETCH(QString, name);
    Report r;
    r.Lang = "en";
    r.Summary.Serial = serial.toStdString();
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    r.Time = std::chrono::system_clock::from_time_t(timegm(&t));
    QCOMPARE(ExportFileName(r), name);
    r.Time = {};
    QVERIFY(!ExportFileName(r).contains("2024"));
  }

  // The chosen format's suffix is added unless the name has it; a folder
  // alone gets the default name.
  void theChosenFormatDecidesTheSuffix_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("typed name, text") << "/tmp/mine" << 0 << "/tmp/mine.txt";
    QTest::newRow("typed name, JSON") << "/tmp/mine" << 1 << "/tmp/mine.json";
    QTest::newRow("suffix in another case") << "/tmp/report.JSON" << 1 << "/tmp/report.JSON";
    QTest::newRow("the other format's suffix") << "/tmp/report.json" << 0 << "/tmp/report.json.txt";
    QTest::newRow("json.bak") << "/tmp/report.json.bak" << 1 << "/tmp/report.json.bak.json";
    QTest::newRow("suffix alone") << "/tmp/.txt" << 0 << "/tmp/.txt.txt";
    QTest::newRow("a folder") << "/tmp/" << 1 << "/tmp/default.json";
  }
  void theChosenFormatDecidesTheSuffix() {
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(WithSuffix(path, ExportFormats()[size_t(format)], "default." + QString(ExportFormats()[size_t(format)].suffix)),
             written);
  }

  // Counts: pass always, others only when present; facts by check title,
  // "" for a missing one; categories in the order of their first check.
  void theSnapshotGroupsCountsAndFacts() {
    auto r = std::make_shared<Report>();
    r->Lang = "en";
    r->Summary.ProductType = "iPhone14,5";
    const std::string security = text("en", "categorySecurity").toStdString();
    const std::string basics = text("en", "categoryBasic").toStdString();
    r->Checks = {check(security, text("en", "checkFindMy").toStdString(), Status::Warn, "On"),
                 check(basics, "Model", Status::Fail, "iPhone 13"),
                 check(security, text("en", "checkJailbreak").toStdString(), Status::Unknown)};
    ReportObject o(r);
    QCOMPARE(o.counts(), (QVariantList{QVariantMap{{"status", "pass"}, {"count", 0}},
                                       QVariantMap{{"status", "warn"}, {"count", 1}},
                                       QVariantMap{{"status", "fail"}, {"count", 1}},
                                       QVariantMap{{"status", "unknown"}, {"count", 1}}}));
    const QVariantList facts = o.facts();
    QCOMPARE(facts.size(), 9);
    QCOMPARE(facts[0].toMap()["value"].toString(), QString("iPhone14,5"));
    QCOMPARE(facts[5].toMap()["key"].toString(), QString("checkFindMy"));
    QCOMPARE(facts[5].toMap()["value"].toString(), QString("On"));
    QCOMPARE(facts[8].toMap()["value"].toString(), QString());  // no cycles check
    const QVariantList categories = o.categories();
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].toMap()["name"].toString(), QString::fromStdString(security));
    QCOMPARE(categories[0].toMap()["checks"].toList().size(), 2);
    QCOMPARE(categories[1].toMap()["checks"].toList()[0].toMap()["title"].toString(), QString("Model"));
    QCOMPARE(o.issues()[0].toMap()["headline"].toString(), QString("Model: iPhone 13"));  // failures first
    QCOMPARE(o.time(), QString());
  }

  // ---- The screen against simulated phones.

  void aPhoneWithProblemsShowsItsVerdictIssuesAndChecks() {
    devicesim::Profile phone = Phone("demo-unit");
    // The apps cannot be listed: an item that could not be read.
    phone.faults.refuseServiceConnects["com.apple.mobile.installation_proxy"] = 1000;
    DeviceState* d = inspected(std::move(phone));
    QVERIFY(d);
    const Report& r = *d->ReportData();
    QCOMPARE(textOf(named(page(), "verdictText")), QString::fromStdString(r.Verdict().first));
    QCOMPARE(textOf(named(page(), "count-fail")), QString("Fail 7"));
    QCOMPARE(textOf(named(page(), "count-pass")), QString("Pass 20"));
    QVERIFY(named(page(), "count-unknown") == nullptr);

    // Three issues and the total.
    const std::vector<Check> issues = r.Issues();
    QVERIFY(issues.size() > 3);
    const std::vector<QObject*> shown = allNamed(page(), "issue");
    QCOMPARE(shown.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i) QCOMPARE(textOf(shown[i]), QString::fromStdString(inspect::IssueText(issues[i], r.Lang)));
    QCOMPARE(textOf(named(page(), "issuesTotal")), text("en", "issuesTotal", {{"count", int64_t(issues.size())}}));
    QCOMPARE(textOf(named(page(), "reportTime")), QString::fromStdString(inspect::LocalDateTime(r.Time)));
    QCOMPARE(textOf(named(page(), "reportTitle")), QString("iPhone 11 · 64 GB"));

    // Every check has its line under its category, a reading in its column.
    for (const Check& c : r.Checks) {
      QObject* line = named(page(), QString::fromStdString(c.Category + "/" + c.Title));
      QVERIFY2(line, c.Title.c_str());
      QVERIFY(named(page(), QString::fromStdString("cat/" + c.Category)));
      const std::vector<QString> texts = textsUnder(line);
      const std::string shownValue = !c.Read.Value.empty() ? c.Read.Value : c.Value;
      if (!shownValue.empty()) {
        QVERIFY2(std::count(texts.begin(), texts.end(), QString::fromStdString(shownValue)) > 0, c.Title.c_str());
      }
      if (!c.Factory.Value.empty()) {
        QVERIFY(std::count(texts.begin(), texts.end(), QString::fromStdString(c.Factory.Value)) > 0);
      }
    }
    QVERIFY(!r.Errors.empty());
    const std::vector<QObject*> errors = allNamed(page(), "errorItem");
    QCOMPARE(errors.size(), r.Errors.size());
    QCOMPARE(textOf(errors[0]), QString::fromStdString(r.Errors[0]));
    QCOMPARE(allNamed(page(), "manualItem").size(), r.Manual.size());

    // A language switch redraws the whole screen from a new report object.
    for (const char* lang : {"de", "zh-Hans", "en"}) {
      m_h.app().setLanguage(lang);
      // The report and then its screen are made anew in the background.
      QVERIFY(WaitFor([&] {
        return d->ReportData()->Lang == lang &&
               textOf(named(page(), "verdictText")) == QString::fromStdString(d->ReportData()->Verdict().first);
      }));
      const std::string fail = text(lang, "statusFail").toStdString();
      QCOMPARE(textOf(named(page(), "count-fail")), text(lang, "statusCount", {{"status", fail}, {"count", int64_t(7)}}));
    }
  }

  void aCleanPhoneShowsItsVerdictInTheBanner() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    const Report& r = *d->ReportData();
    QVERIFY(r.Issues().empty());
    QVERIFY(allNamed(page(), "issue").empty());
    QVERIFY(!named(page(), "issuesTotal")->property("visible").toBool());
    const std::vector<QString> banner = textsUnder(named(page(), "reportTime")->parent());
    QVERIFY(std::count(banner.begin(), banner.end(), QString::fromStdString(r.Verdict().first)) > 0);
    QVERIFY(named(page(), "count-fail") == nullptr);
    QCOMPARE(textOf(named(page(), "count-pass")), QString("Pass 25"));
  }

  // With serials hidden, no identifier of the report is anywhere on the
  // screen, banner and tooltips included; shown again when switched off.
  void hiddenSerialsAreNowhereOnTheScreen() {
    DeviceState* d = inspected(Phone("replacement-iphonexr-rewritten"));
    QVERIFY(d);
    const std::vector<std::string> ids = d->ReportData()->Identifiers();
    const QString serial = QString::fromStdString(d->ReportData()->Summary.Serial);
    QVERIFY(ids.size() > 3);
    QCOMPARE(textOf(named(page(), "fact-checkSerial")), serial);

    click("hideIdentifiers");
    QVERIFY(m_h.app().hideIDs());
    int masked = 0;
    for (const QString& shown : textsUnder(page())) {
      for (const std::string& id : ids) {
        QVERIFY2(!shown.contains(QString::fromStdString(id)), qPrintable(shown));
      }
      masked += shown.contains("***") ? 1 : 0;
    }
    QVERIFY(masked > 3);
    const QString maskedSerial = QString::fromStdString(inspect::MaskID(serial.toStdString()));
    QCOMPARE(textOf(named(page(), "fact-checkSerial")), maskedSerial);

    // The copy, the export's name and its content hide them the same way.
    click("copyButton");
    QCOMPARE(m_clipboard.held, QString::fromStdString(inspect::Masked(*d->ReportData()).Text()));
    QTemporaryDir dir;
    SaveRequest asked;
    exporter()->SetPathChooser([&](const SaveRequest& request, std::function<void(const SaveChoice&)> answer) {
      asked = request;
      answer({dir.filePath("shared"), 1});
    });
    QSignalSpy toasts(&m_h.app(), &App::toast);
    click("exportButton");
    QVERIFY(WaitFor([&] { return toasts.count() > 0; }));
    QVERIFY2(asked.fileName.startsWith("inspection-report-" + SafeFileNamePart(maskedSerial) + "-"), qPrintable(asked.fileName));
    QVERIFY(!asked.fileName.contains(serial));
    const QString json = readFile(dir.filePath("shared.json"));
    QCOMPARE(json, QString::fromStdString(*inspect::Masked(*d->ReportData()).JSON()));
    for (const std::string& id : ids) QVERIFY2(!json.contains(QString::fromStdString(id)), id.c_str());

    m_h.app().setHideIDs(false);
    QCOMPARE(textOf(named(page(), "fact-checkSerial")), serial);
  }

  void copyingSaysWhetherTheClipboardTookTheReport() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    QSignalSpy toasts(&m_h.app(), &App::toast);
    m_clipboard.takes = true;
    click("copyButton");
    QCOMPARE(m_clipboard.held, QString::fromStdString(d->ReportData()->Text()));
    m_clipboard.takes = false;
    m_clipboard.held = "something else";
    click("copyButton");
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts[0][0].toString(), text("en", "toastCopied"));
    QCOMPARE(toasts[1][0].toString(),
             text("en", "toastCopyFailed", {{"error", locales::Format("en", "errorClipboard")}}));
    m_clipboard.takes = true;
  }

  void exportsWriteTextOrJSONWhole() {
    DeviceState* d = inspected(Phone("demo-unit"));
    QVERIFY(d);
    const Report& r = *d->ReportData();
    QTemporaryDir dir;
    for (const auto& [name, format] : {std::pair{"report.txt", 0}, {"report.JSON", 1}, {"plain", 0}}) {
      const QString path = dir.filePath(WithSuffix(name, ExportFormats()[size_t(format)], ""));
      QCOMPARE(exportTo(dir.filePath(name), format), text("en", "toastExported", {{"path", path.toStdString()}}));
      QCOMPARE(readFile(path), QString::fromStdString(format == 1 ? *r.JSON() : r.Text()));
      QCOMPARE(QFile(path).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    }
  }

  // A PDF export hides every identifier while the screen hides them, and
  // only then.
  void aPDFExportHidesIdentifiersAsTheScreenDoes() {
    DeviceState* d = inspected(Phone("replacement-iphonexr-rewritten"));
    QVERIFY(d);
    const Report& r = *d->ReportData();
    QTemporaryDir dir;
    auto pdfText = [&](const QString& name) {
      const QString path = dir.filePath(name);
      if (exportTo(path, 2) != text("en", "toastExported", {{"path", path.toStdString()}})) return QString("<failed>");
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-")) return QString("<no PDF>");
      QProcess pdftotext;
      pdftotext.start("pdftotext", {"-raw", path, "-"});
      pdftotext.waitForFinished(60000);
      return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    };
    const QString serial = QString::fromStdString(r.Summary.Serial);
    const QString shown = pdfText("shown.PDF");
    QVERIFY2(shown.contains(serial), qPrintable(shown.left(400)));
    click("hideIdentifiers");
    const QString hidden = pdfText("hidden.pdf");
    QVERIFY2(hidden.contains(QString::fromStdString(inspect::MaskID(serial.toStdString()))), qPrintable(hidden.left(400)));
    for (const std::string& id : r.Identifiers()) {
      QVERIFY2(!hidden.contains(QString::fromStdString(id).remove(QRegularExpression("\\s"))), id.c_str());
    }
    m_h.app().setHideIDs(false);
  }

  // A path whose folder is a file cannot be written, even by root: the
  // failure is said, and nothing is left behind.
  void anExportThatCannotBeWrittenSaysSo() {
    QVERIFY(inspected(Phone("dropped-iphonexs")));
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("afile"), "x"));
    const QString path = dir.filePath("afile/report.txt");
    const QString message = exportTo(path);
    QVERIFY2(message.startsWith(text("en", "toastExportFailed", {{"error", ""}})), qPrintable(message));
    QVERIFY(message.contains(path));
    QVERIFY(!ReportExporter::Busy());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"afile"});
  }

  // A write that fails half-way (the file-size limit binds root too) leaves
  // the old file as it was and no temporary file beside it.
  void aWriteThatFailsHalfWayKeepsTheOldFile() {
    // The history's own write would meet the file-size limit too.
    m_h.app().recording()->setOn(false);
    QVERIFY(inspected(Phone("demo-unit")));
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    QVERIFY(writeFile(path, "old report"));
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QString message = exportTo(path, 1);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    QVERIFY2(message.startsWith(text("en", "toastExportFailed", {{"error", ""}})), qPrintable(message));
    QCOMPARE(readFile(path), QString("old report"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"report.json"});
  }

  // The screen's own dialog: title, filters and the default name preset;
  // its suffix follows the filter; a second export while it is open is
  // ignored; cancelling says nothing and frees the export.
  void theSaveDialogIsPresetAndOneExportRunsAtATime() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    QSignalSpy asked(exporter(), &ReportExporter::dialogRequested);
    QSignalSpy toasts(&m_h.app(), &App::toast);
    click("exportButton");
    QCOMPARE(asked.count(), 1);
    QVERIFY(ReportExporter::Busy());
    QObject* dialog = named(page(), "saveDialog");
    QVERIFY(dialog);
    const QString name = ExportFileName(*d->ReportData());
    QCOMPARE(dialog->property("title").toString(), text("en", "exportTitle"));
    QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), name);
    QCOMPARE(dialog->property("nameFilters").toStringList(),
             (QStringList{"Text report (*.txt)", "JSON [with raw data] (*.json)", "PDF report (*.pdf)"}));
    QCOMPARE(dialog->property("defaultSuffix").toString(), QString("txt"));
    // The dialog shows the preset name where the user types one.
    QVERIFY(WaitFor([&] { return textOf(named(m_window->Window()->contentItem(), "fileNameTextField")) == name; }));
    // The user picks the JSON filter in the dialog's filter box.
    QObject* filters = nullptr;
    for (QObject* o : objectsUnder(m_window->Window()->contentItem())) {
      if (o->inherits("QQuickComboBox") && o->property("count").toInt() == 3 &&
          o->property("model").toStringList() == dialog->property("nameFilters").toStringList()) {
        filters = o;
      }
    }
    QVERIFY(filters);
    filters->setProperty("currentIndex", 1);
    QVERIFY(QMetaObject::invokeMethod(filters, "activated", Q_ARG(int, 1)));
    QCOMPARE(dialog->property("selectedNameFilter").value<QObject*>()->property("globs").toStringList(),
             QStringList{"*.json"});
    QCOMPARE(dialog->property("defaultSuffix").toString(), QString("json"));

    exporter()->start(false);
    QCOMPARE(asked.count(), 1);

    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QVERIFY(!ReportExporter::Busy());
    QCoreApplication::processEvents();
    QCOMPARE(toasts.count(), 0);
  }

  // ---- Qt Quick's own save dialog, as the user meets it.

  QQuickWindow* window() { return m_window->Window(); }
  QObject* saveDialog() { return named(page(), "saveDialog"); }

  // Opens the export's dialog and waits until its name field shows.
  QQuickItem* openDialog() {
    click("exportButton");
    if (!WaitFor([&] { return One(window(), "fileNameTextField") != nullptr; })) return nullptr;
    return One(window(), "fileNameTextField");
  }

  void typeName(QQuickItem* field, const QString& name) {
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    QTest::keyClick(window(), Qt::Key_Delete);
    for (QChar c : name) QTest::keyClick(window(), c.toLatin1());
  }

  void chooseFilter(int index) {
    for (QObject* o : objectsUnder(window()->contentItem())) {
      if (o->inherits("QQuickComboBox") &&
          o->property("model").toStringList() == saveDialog()->property("nameFilters").toStringList()) {
        o->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(o, "activated", Q_ARG(int, index));
        return;
      }
    }
    QFAIL("no filter box");
  }

  // The dialog's accept button, which must read Save.
  QQuickItem* saveButton() {
    for (QQuickItem* item : ItemsOf(window())) {
      if (item->inherits("QQuickAbstractButton") && Shown(item) && TextOf(item) == "Save") return item;
    }
    return nullptr;
  }

  // A typed name is used in the chosen format, with its suffix; a typed
  // name survives a change of folder; the button says Save.
  void typedNamesExportInEitherFormat() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    const Report& r = *d->ReportData();
    QTemporaryDir dir;
    QSignalSpy toasts(&m_h.app(), &App::toast);

    // The user goes to the folder (which empties the name in Qt Quick's
    // dialog: it is written back) and types a name.
    QQuickItem* field = openDialog();
    QVERIFY(field);
    saveDialog()->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
    QVERIFY(WaitFor([&] { return TextOf(field) == ExportFileName(r); }));
    typeName(field, "notes");
    QVERIFY(saveButton());
    Click(window(), saveButton());
    QVERIFY(WaitFor([&] { return toasts.count() == 1; }));
    QCOMPARE(toasts[0][0].toString(), text("en", "toastExported", {{"path", dir.filePath("notes.txt").toStdString()}}));
    QCOMPARE(readFile(dir.filePath("notes.txt")), QString::fromStdString(r.Text()));

    field = openDialog();
    QVERIFY(field);
    typeName(field, "mine");
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    saveDialog()->setProperty("currentFolder", QUrl::fromLocalFile(dir.filePath("sub")));  // the user goes there
    QVERIFY(WaitFor([&] { return TextOf(field) == "mine"; }));
    chooseFilter(1);
    Click(window(), saveButton());
    QVERIFY(WaitFor([&] { return toasts.count() == 2; }));
    QCOMPARE(readFile(dir.filePath("sub/mine.json")), QString::fromStdString(*r.JSON()));
    QVERIFY(!ReportExporter::Busy());
  }

  // An existing file is replaced only once the user agreed.
  void replacingAFileAsksFirst() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.json");
    QVERIFY(writeFile(path, "old report"));
    QSignalSpy toasts(&m_h.app(), &App::toast);
    for (const char* answer : {"keepButton", "replaceButton"}) {
      QQuickItem* field = openDialog();
      QVERIFY(field);
      saveDialog()->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
      QVERIFY(WaitFor([&] { return !TextOf(field).isEmpty(); }));
      typeName(field, "old");
      chooseFilter(1);
      Click(window(), saveButton());
      QVERIFY(WaitFor([&] { return One(window(), answer) != nullptr; }));
      Click(window(), One(window(), answer));
    }
    QVERIFY(WaitFor([&] { return toasts.count() == 1; }));  // none after the first answer
    QCOMPARE(readFile(path), QString::fromStdString(*d->ReportData()->JSON()));
    QVERIFY(!ReportExporter::Busy());
  }

  // A language switch while the dialog is open gives the screen a new
  // report object; the export writes the report it started with. A report
  // closed while the dialog is open frees the export.
  void anExportKeepsItsReportAndEndsWithTheScreen() {
    DeviceState* d = inspected(Phone("dropped-iphonexs"));
    QVERIFY(d);
    const std::shared_ptr<const Report> english = d->ReportData();
    std::function<void(const SaveChoice&)> answer;
    exporter()->SetPathChooser([&](const SaveRequest&, std::function<void(const SaveChoice&)> a) { answer = a; });
    click("exportButton");
    QVERIFY(answer);
    QObject* before = d->reportObject();
    m_h.app().setLanguage("de");
    QVERIFY(WaitFor([&] { return d->reportObject() != before; }));
    QTemporaryDir dir;
    QSignalSpy toasts(&m_h.app(), &App::toast);
    answer({dir.filePath("r.txt"), 0});
    answer = nullptr;
    QVERIFY(WaitFor([&] { return toasts.count() == 1; }));
    QCOMPARE(readFile(dir.filePath("r.txt")), QString::fromStdString(english->Text()));
    QCOMPARE(toasts[0][0].toString(), text("en", "toastExported", {{"path", dir.filePath("r.txt").toStdString()}}));

    exporter()->SetPathChooser(nullptr);
    click("exportButton");
    QVERIFY(ReportExporter::Busy());
    QVERIFY(m_h.sim().Detach(d->Dev().UDID));
    QVERIFY(WaitFor([&] { return !d->connected(); }));
    QVERIFY(page() != nullptr);  // the report stays after unplugging
    m_h.app().close(d->udid());
    QVERIFY(WaitFor([&] { return page() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ReportExporter::Busy());
  }

  // A device name and a profile name that look like markup show as the
  // characters they are.
  void deviceTextsAreShownAsPlainText() {
    devicesim::Profile phone = Phone("jailbroken-iphone13");
    const QString name = "<img src=\"file:///nonexistent.png\"><b>Mallory</b>";
    const QString profile = "<i>Contoso</i> <a href=\"https://example.com\">MDM</a>";
    SetRootValue(phone, "DeviceName", name.toStdString());
    plistx::Array* profiles = phone.dict["Profiles"].AsArray();
    QVERIFY(profiles && !profiles->empty());
    (*(*profiles)[0].AsDict())["PayloadDisplayName"] = profile.toStdString();
    (*(*profiles)[0].AsDict())["PayloadOrganization"] = profile.toStdString();
    QVERIFY(inspected(std::move(phone)));

    bool shown = false;
    for (QObject* o : objectsUnder(page())) {
      const QString shownText = o->property("text").toString();
      if (!shownText.contains('<')) continue;
      shown = shown || shownText.contains(profile);
      const QVariant format = o->property("textFormat");
      if (!format.isValid()) continue;  // an input field: always plain
      QVERIFY2(format.toInt() == Qt::PlainText, qPrintable(shownText));
    }
    QVERIFY(shown);
  }
};

QTEST_MAIN(ReportTest)
#include "report_test.moc"
