// The printed report's parts without a phone: how blocks flow onto pages
// (kept whole, headings with what follows, split only between lines), the
// paper by language and region, the colours shared with the window, how
// report texts are printed (masked, escaped), and whole PDFs of made-up
// reports read back with poppler-utils.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "base/version.h"
#include "gui/pdf/page_flow.h"
#include "gui/pdf/paper.h"
#include "gui/pdf/print_look.h"
#include "gui/pdf/printer.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/checks/analysis.h"
#include "inspect/report/mask.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"

using namespace gui;
using inspect::Report;
using inspect::Status;

namespace {

// A block of height with the given text lines (top, bottom).
Block block(qreal height, std::vector<LineSpan> lines = {}, bool keepWithNext = false) {
  Block b;
  b.height = height;
  b.lines = lines.empty() ? std::vector<LineSpan>{{0, height}} : std::move(lines);
  b.keepWithNext = keepWithNext;
  return b;
}

// Lines of height step from 0 to height.
std::vector<LineSpan> linesEvery(qreal step, qreal height) {
  std::vector<LineSpan> lines;
  for (qreal y = 0; y + step <= height; y += step) lines.emplace_back(y, y + step);
  return lines;
}

// The pages as lists of block indices (into blocks; -1 for a block outside it).
std::vector<std::vector<int>> indices(const std::vector<PagePlan>& pages, const std::vector<Block>& blocks) {
  std::vector<std::vector<int>> out;
  for (const PagePlan& page : pages) {
    out.emplace_back();
    for (const Placement& p : page) {
      const auto at = p.block - blocks.data();
      out.back().push_back(at >= 0 && size_t(at) < blocks.size() ? int(at) : -1);
    }
  }
  return out;
}

// Runs a poppler-utils tool on path; its standard output.
QString poppler(const QString& tool, QStringList args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return "<" + tool + " failed>";
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Text as it comes out of pdftotext, without any white space: lines broken
// differently still compare equal.
QString squeezed(QString text) { return text.remove(QRegularExpression("\\s")); }

// True when pdffonts lists fonts and says "yes" in the "emb" column of each
// (the fifth column from the right).
bool allEmbedded(const QString& pdffonts) {
  const QStringList lines = pdffonts.split('\n', Qt::SkipEmptyParts);
  if (lines.size() < 3) return false;
  for (const QString& line : lines.mid(2)) {
    const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
    if (columns.size() < 6 || columns[columns.size() - 5] != "yes") return false;
  }
  return true;
}

Report sampleReport(const std::string& lang) {
  Report r;
  r.Lang = lang;
  r.Time = inspect::Time(std::chrono::seconds(1741257000));
  r.Summary.Marketing = "iPhone 13";
  r.Summary.Capacity = "128 GB";
  r.Summary.Serial = "ABCDEFGHIJKL";
  r.Summary.DeviceName = "Anna's iPhone";
  r.UDID = "00008110-000A1B2C3D4E5F60";
  const std::string basics = inspect::Categories(lang).front();
  r.Checks.push_back(inspect::MakeCheck(basics, locales::Format(lang, "checkSerial"), Status::Pass, "ABCDEFGHIJKL"));
  r.Checks.back().Factory = {"ABCDEFGHIJKL", "", true};
  r.Checks.back().Read = {"ABCDEFGHIJKL", "", true};
  r.Checks.push_back(inspect::MakeCheck(basics, "Storage", Status::Warn, "128 GB", "made about 2024"));
  r.Manual = {"Look at the screen"};
  r.Errors = {"The battery could not be read"};
  return r;
}

}  // namespace

class PdfTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- Flowing blocks onto pages.

  void blocksAreKeptWholeAndHeadingsGoWithWhatFollows_data() {
    QTest::addColumn<std::vector<Block>>("blocks");
    QTest::addColumn<std::vector<std::vector<int>>>("pages");
    QTest::newRow("three that fit two by two") << std::vector{block(40), block(40), block(40)}
                                               << std::vector<std::vector<int>>{{0, 1}, {2}};
    QTest::newRow("exactly full") << std::vector{block(50), block(50), block(1)}
                                  << std::vector<std::vector<int>>{{0, 1}, {2}};
    QTest::newRow("a heading never ends a page")
        << std::vector{block(60), block(10, {}, true), block(35)} << std::vector<std::vector<int>>{{0}, {1, 2}};
    QTest::newRow("a chain of headings goes along")
        << std::vector{block(50), block(10, {}, true), block(10, {}, true), block(40)}
        << std::vector<std::vector<int>>{{0}, {1, 2, 3}};
    QTest::newRow("a heading last of all stays") << std::vector{block(60), block(10, {}, true)}
                                                 << std::vector<std::vector<int>>{{0, 1}};
    QTest::newRow("nothing") << std::vector<Block>{} << std::vector<std::vector<int>>{{}};
  }
  void blocksAreKeptWholeAndHeadingsGoWithWhatFollows() {
    QFETCH(std::vector<Block>, blocks);
    QFETCH(std::vector<std::vector<int>>, pages);
    const std::vector<PagePlan> plan = FlowIntoPages(blocks, 100);
    QCOMPARE(indices(plan, blocks), pages);
    for (const PagePlan& page : plan) {
      for (const Placement& p : page) QVERIFY(p.Whole());
    }
  }

  // A block taller than a page is cut only where no line is crossed, here
  // two columns of lines of different heights (cuts only at multiples of
  // 36); a single line taller than a page is the one thing that is cut,
  // and the flow still ends.
  void aBlockTallerThanAPageIsSplitBetweenLines() {
    std::vector<LineSpan> lines = linesEvery(12, 360);
    for (const LineSpan& l : linesEvery(18, 360)) lines.push_back(l);
    const std::vector<Block> blocks{block(30), block(360, lines), block(250, {{0, 250}})};
    const std::vector<PagePlan> plan = FlowIntoPages(blocks, 100);
    qreal covered = 0;
    for (const PagePlan& page : plan) {
      qreal bottom = 0;
      for (const Placement& p : page) {
        bottom = p.y + (p.to - p.from);
        if (p.block != &blocks[1]) continue;
        QCOMPARE(p.from, covered);
        QVERIFY2(std::fmod(p.to, 36) == 0 || p.to == 360, qPrintable(QString::number(p.to)));
        covered = p.to;
      }
      QVERIFY(bottom <= 100);
    }
    QCOMPARE(covered, qreal(360));
    // The first block alone (a block taller than a page starts a page), 72
    // of the tall one on each of the next five, then the giant line cut
    // into 100, 100 and 50.
    QCOMPARE(int(plan.size()), 9);
  }

  void aTableRunningOnRepeatsItsColumnTitles() {
    Block titles = block(10);
    std::vector<Block> blocks{block(20)};
    for (int i = 0; i < 5; ++i) {
      blocks.push_back(block(30));
      blocks.back().runningHeader = &titles;
    }
    const std::vector<PagePlan> plan = FlowIntoPages(blocks, 100);
    QCOMPARE(indices(plan, blocks), (std::vector<std::vector<int>>{{0, 1, 2}, {-1, 3, 4, 5}}));
    QCOMPARE(plan[1][0].block, &titles);
  }

  // ---- Paper, colours, texts.

  void thePaperFollowsTheLanguageAndTheRegion_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("en, United States") << "en" << "en_US.UTF-8" << int(QPageSize::Letter);
    QTest::newRow("en, Canada") << "en" << "fr_CA" << int(QPageSize::Letter);
    QTest::newRow("en, Britain") << "en" << "en_GB.UTF-8" << int(QPageSize::A4);
    QTest::newRow("en, Germany") << "en" << "de_DE.UTF-8@euro" << int(QPageSize::A4);
    QTest::newRow("en, no region") << "en" << "C.UTF-8" << int(QPageSize::Letter);
    QTest::newRow("en, nothing set") << "en" << "" << int(QPageSize::Letter);
    QTest::newRow("en-GB tag") << "en-GB" << "en_US" << int(QPageSize::Letter);
    QTest::newRow("de, United States") << "de" << "en_US.UTF-8" << int(QPageSize::A4);
    QTest::newRow("zh-Hans") << "zh-Hans" << "zh_CN.UTF-8" << int(QPageSize::A4);
    QTest::newRow("a language starting en") << "eno" << "en_US" << int(QPageSize::A4);
  }
  void thePaperFollowsTheLanguageAndTheRegion() {
    QFETCH(QString, lang);
    QFETCH(QString, locale);
    QFETCH(int, paper);
    QCOMPARE(int(PaperFor(lang.toStdString(), locale.toStdString())), paper);
  }

  void theStatusColoursAreTheWindows() {
    QFile theme(THEME_QML);
    QVERIFY(theme.open(QIODevice::ReadOnly));
    const QString qml = QString::fromUtf8(theme.readAll());
    auto color = [&](const char* name) {
      const QRegularExpression re(QString("property color %1: \"(#[0-9a-f]{6})\"").arg(name));
      return QColor(re.match(qml).captured(1));
    };
    QCOMPARE(StatusColor(Status::Pass), color("success"));
    QCOMPARE(StatusColor(Status::Info), color("infoColor"));
    QCOMPARE(StatusColor(Status::Warn), color("warning"));
    QCOMPARE(StatusColor(Status::Fail), color("danger"));
    QCOMPARE(StatusColor(Status::Unknown), color("mutedText"));
    QCOMPARE(StatusColor(Status(9)), color("mutedText"));
    QCOMPARE(PrintColors::text, color("text"));
    QCOMPARE(PrintColors::border, color("border"));
  }

  // Markup stays as its characters; control characters and direction
  // overrides are escaped.
  void reportTextsArePrintedEscaped() {
    const std::string name = "<b>ABCDEFGHIJKL</b>\n\u202e&amp;";
    QCOMPARE(PrintedText()(name), QString("<b>ABCDEFGHIJKL</b>\\n\\u202e&amp;"));
  }

  // ---- Whole PDFs.

  void aReportPrintsEveryPartInEachLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("hide");
    QTest::newRow("en") << "en" << false;
    QTest::newRow("de, hidden") << "de" << true;
    QTest::newRow("zh-Hans") << "zh-Hans" << false;
  }
  void aReportPrintsEveryPartInEachLanguage() {
    QFETCH(QString, lang);
    QFETCH(bool, hide);
    const std::string tag = lang.toStdString();
    Report r = sampleReport(tag);
    r.CaptureFile = "phone.tarnwick";
    PdfOptions options;
    options.captureDigest = std::string(64, 'a');
    const Report shared = hide ? inspect::Masked(r) : r;
    auto pdf = ReportPDF(shared, options);
    QVERIFY(pdf.ok());
    QVERIFY(pdf->startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    QVERIFY(WriteReportPDF(shared, options, path.toStdString()).ok());
    const QString text = squeezed(poppler("pdftotext", {"-raw", path, "-"}));
    auto has = [&](const std::string& s) { return text.contains(squeezed(QString::fromStdString(s))); };
    QVERIFY(has(r.Verdict().first));
    for (const inspect::Check& c : r.Checks) QVERIFY2(has(c.Title), c.Title.c_str());
    QVERIFY(has(r.Manual[0]) && has(r.Errors[0]));
    QVERIFY(has(locales::Format(tag, "pdfFromCapture")));
    QVERIFY(has(locales::Format(tag, "captureDigest", {{"digest", std::string(32, 'a')}})));
    QVERIFY(!has(std::string(33, 'a')));
    QVERIFY(has(locales::Format(tag, "pdfMadeWith", {{"version", base::kVersion}})));
    QCOMPARE(has("ABCDEFGHIJKL"), !hide);
    QCOMPARE(has(inspect::MaskID("ABCDEFGHIJKL")), hide);
    const QString fonts = poppler("pdffonts", {path});
    QVERIFY2(allEmbedded(fonts), qPrintable(fonts));
    QCOMPARE(fonts.contains("WenQuanYi") || fonts.contains("CJK"), lang == "zh-Hans");
  }

  // A detail longer than any device text may be and a hundred checks: every
  // check title and the detail up to its cut are in the text, on a sensible
  // number of pages.
  void aLongReportRunsOverPagesWithNothingLost() {
    Report r = sampleReport("en");
    std::string longDetail;
    for (int i = 0; i < 900; ++i) longDetail += "word" + std::to_string(i) + " ";
    r.Checks[1].Detail = longDetail;
    for (int i = 0; i < 100; ++i) r.Checks.push_back(inspect::MakeCheck("Parts", "Part " + std::to_string(i), Status::Pass, "ok"));
    QTemporaryDir dir;
    const QString path = dir.filePath("long.pdf");
    QVERIFY(WriteReportPDF(r, PdfOptions{}, path.toStdString()).ok());
    const QString text = squeezed(poppler("pdftotext", {"-raw", path, "-"}));
    // Each word once, in order (page headers come between the pages' parts),
    // up to where a device text is cut, as on every other output.
    const std::string cut = longDetail.substr(0, inspect::kMaxTerminalChars);
    const int kept = int(std::count(cut.begin(), cut.end(), ' '));
    QVERIFY(kept > 0 && kept < 900 && text.contains(QString::fromUtf8("…")));
    qsizetype at = 0;
    for (int i = 0; i < kept; ++i) {
      const QRegularExpression word(QString::fromUtf8("word%1(?![\\d…])").arg(i));
      at = text.indexOf(word, at);
      QVERIFY2(at >= 0 && text.count(word) == 1, qPrintable(word.pattern()));
    }
    for (int i = 0; i < 100; ++i) QVERIFY(text.contains(QString("Part%1okPass").arg(i)));
    const QString info = poppler("pdfinfo", {path});
    const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    QVERIFY2(pages >= 4 && pages <= 8, qPrintable(info));
    QVERIFY(info.contains("(A4)"));
  }
};

QTEST_MAIN(PdfTest)
#include "pdf_test.moc"
