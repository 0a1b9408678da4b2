// The overview screen against a simulated phone: every card, the
// inspection card before and after an inspection, device texts shown as
// plain text, and the warranty link.
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "gui/common/clipboard.h"
#include "gui/common/link_opener.h"
#include "gui/app/main_window.h"
#include "gui_fixture.h"
#include "locales/format.h"
#include "screen_items.h"

using namespace gui;
using namespace gui::testing;

namespace {

// Keeps every text given, so the test can compare what the warranty link copied.
class FakeClipboard : public Clipboard {
 public:
  QString held;
  void SetText(const QString& text) override { held = text; }
  QString Text() const override { return held; }
};

// Records each URL and always reports success.
class FakeOpener : public LinkOpener {
 public:
  std::vector<QUrl> asked;
  bool Open(const QUrl& url) override {
    asked.push_back(url);
    return true;
  }
};

// Collects item texts in the given order, for comparing against an expected list.
QStringList textsOf(const std::vector<QQuickItem*>& items) {
  QStringList texts;
  for (QQuickItem* item : items) texts << TextOf(item);
  return texts;
}

}  // namespace

class OverviewScreenTest : public QObject {
  Q_OBJECT

 private:
  Harness m_h;
  std::unique_ptr<MainWindow> m_window;

  QQuickWindow* window() { return m_window->Window(); }

  // The window showing phone's overview.
  DeviceState* show(devicesim::Profile phone) {
    // The window loads before the phone is attached, so it sees the device from the start; a
    // failed QML load gives nullptr.
    m_window = std::make_unique<MainWindow>(m_h.app());
    if (!m_window->Load().ok()) return nullptr;
    const std::string udid = m_h.Attach(std::move(phone));
    DeviceState* d = m_h.WaitPhase(udid, DeviceState::Overview);
    // Reaching the Overview phase comes before the screen is built, so this waits for inspectCard.
    if (d) WaitFor([&] { return One(window(), "inspectCard") != nullptr; });
    return d;
  }

 private slots:
  // Test mode moves QStandardPaths to test locations, so runs do not touch the user's own
  // settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QVERIFY(m_h.Begin()); }
  void cleanup() {
    // The window, built on the harness's app, is destroyed before the harness ends.
    m_window.reset();
    QVERIFY(m_h.End());
  }

  void everyCardShowsThePhone() {
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    QCOMPARE(TextOf(One(window(), "homeTitle")), d->title());

    // The key facts as read, coloured by what they say; "--" for the empty ones.
    QStringList expected;
    // Only rows that were read are expected, in field order.
    for (const inspect::Field& f : d->OverviewData()->Fields) {
      if (!f.Value.empty()) expected << QString::fromStdString(f.Value);
    }
    const std::vector<QQuickItem*> values = Named(window(), "factValue");
    QCOMPARE(textsOf(values), expected);
    for (QQuickItem* value : values) {
      const QString color = value->property("color").value<QColor>().name();
      // Activated should be in the accent colour and On in the warning colour, matching the names
      // ValueColor gives them.
      if (TextOf(value) == "Activated") QCOMPARE(color, QString("#7c3aed"));
      if (TextOf(value) == "On") QCOMPARE(color, QString("#d97706"));  // Activation Lock
    }
    QCOMPARE(TextOf(One(window(), "icloudState")), QString("On"));
    QVERIFY(One(window(), "icloudDetails")->isEnabled());
    QVERIFY(One(window(), "warrantyLink")->isEnabled());

    QVERIFY(One(window(), "levelBadge"));
    QVERIFY(One(window(), "bolt"));  // on the cable
    QCOMPARE(TextOf(One(window(), "watts")), QString("5.1 W"));
    QCOMPARE(textsOf(Named(window(), "iconRowValue")), (QStringList{"100%", "86"}));
    QVERIFY(!One(window(), "noHealth"));

    QCOMPARE(One(window(), "usedAmount")->property("text").toString(), QString("56.61 GB (44%)"));
    QCOMPARE(One(window(), "freeAmount")->property("text").toString(), QString("71.39 GB"));
    const QQuickItem* bar = One(window(), "storageBar");
    // The fill's share of the bar's width, rounded to a percent, matches the 44% in the used text.
    QCOMPARE(qRound(100 * One(window(), "storageFill")->width() / bar->width()), 44);

    // Before an inspection each category has one unread marker and no status icon.
    QCOMPARE(Named(window(), "categoryUnread").size(), inspect::Categories("en").size());
    QVERIFY(Named(window(), "categoryStatus").empty());
    QVERIFY(One(window(), "inspectButton"));
    QVERIFY(!One(window(), "viewReportButton"));
  }

  // At the smallest window the whole overview of a phone shows without scrolling.
  void theOverviewFitsTheSmallestWindow() {
    QVERIFY(show(Phone("clean-iphone15")));
    window()->resize(940, 620);
    // The resize is applied asynchronously, so the test waits for the height before measuring the
    // content.
    QTRY_COMPARE(window()->height(), 620);
    QQuickItem* scroll = One(window(), "overviewScroll");
    const auto content = [&] { return scroll->property("contentHeight").toReal(); };
    QTRY_VERIFY2(content() <= scroll->height(),
                 qPrintable(QString("content %1, view %2").arg(content()).arg(scroll->height())));
  }

  void afterAnInspectionTheCardShowsEachCategorysResult() {
    DeviceState* d = show(Phone("repaired-iphone8"));
    QVERIFY(d);
    // The click moves to Inspecting at once; the Report phase then arrives asynchronously.
    Click(window(), One(window(), "inspectButton"));
    QCOMPARE(d->phase(), int(DeviceState::Inspecting));
    QVERIFY(m_h.WaitPhase(d->Dev().UDID, DeviceState::Report));
    d->showOverview();
    // After an inspection the view-report button replaces the inspect button, so its presence
    // shows the card has been rebuilt.
    QVERIFY(WaitFor([&] { return One(window(), "viewReportButton") != nullptr; }));

    const auto report = d->ReportData();
    QCOMPARE(TextOf(One(window(), "verdict")), QString::fromStdString(report->Verdict().first));
    const std::vector<QQuickItem*> icons = Named(window(), "categoryStatus");
    const std::vector<inspect::CategoryStatus> statuses = report->CategoryStatuses();
    QCOMPARE(icons.size(), statuses.size());
    for (size_t i = 0; i < icons.size(); ++i) {
      // Each category's status must match its icon name, in the same order as CategoryStatuses.
      QCOMPARE(icons[i]->property("name").toString(), QString::fromStdString(
          std::map<inspect::Status, std::string>{{inspect::Status::Pass, "check"}, {inspect::Status::Info, "info"},
                                                 {inspect::Status::Warn, "warning"}, {inspect::Status::Fail, "cross"},
                                                 {inspect::Status::Unknown, "question"}}[statuses[i].Status]));
    }
    QVERIFY(Named(window(), "categoryUnread").empty());
    // This phone keeps nothing in iCloud: its details link is inert.
    QCOMPARE(TextOf(One(window(), "icloudState")), QString("Off"));
    QVERIFY(!One(window(), "icloudDetails")->isEnabled());
    // Clicking the disabled link opens nothing.
    Click(window(), One(window(), "icloudDetails"));
    QVERIFY(!m_h.app().icloudOpen());

    Click(window(), One(window(), "viewReportButton"));
    QCOMPARE(d->phase(), int(DeviceState::Report));
  }

  // A change notice that leaves the overview as it was rebuilds nothing.
  void anUnrelatedChangeKeepsTheScreenAsItIs() {
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    // A QPointer goes null if the item is deleted, so it shows whether the change notice rebuilt
    // the fact rows.
    QPointer<QQuickItem> value = Named(window(), "factValue").front();
    emit d->changed();
    QCoreApplication::processEvents();
    QVERIFY(value);
    QCOMPARE(Named(window(), "factValue").front(), value.data());
  }

  // Device texts made of markup show as those characters: the name on the
  // screen and in the details, a storage chip's model in the storage dialog.
  void hostileDeviceTextsAreShownAsPlainText() {
    devicesim::Profile phone = Phone("clean-iphone15");
    const QString name = "<img src=\"file:///nonexistent.png\"><b>Mallory</b>";
    SetRootValue(phone, "DeviceName", name.toStdString());
    // The markup name is also set as the NVMe controller's Model Number, so it reaches the storage
    // dialog's chip card.
    for (plistx::Value& entry : *(*phone.dict["IORegistry"].AsDict())["Entries"].AsArray()) {
      plistx::Dictionary* fields = entry.AsDict();
      if (plistx::String(plistx::Path(*fields, {"Class"})).value_or("") != "AppleANS3NVMeController") continue;
      (*(*fields)["Properties"].AsDict())["Model Number"] = name.toStdString();
    }
    DeviceState* d = show(std::move(phone));
    QVERIFY(d);
    QCOMPARE(TextOf(One(window(), "homeTitle")), name);
    // Returns -1 if any text holding '<' is not PlainText; otherwise it counts the items showing
    // exactly the markup name.
    const auto shownAsPlainText = [&] {
      int shown = 0;
      for (QQuickItem* item : ItemsOf(window())) {
        const QString text = item->property("text").toString();
        if (!text.contains('<')) continue;
        shown += text == name;
        if (item->property("textFormat").toInt() != Qt::PlainText) {
          const int format = item->property("textFormat").toInt();
          qWarning("%s shows markup as format %d", item->metaObject()->className(), format);
          return -1;
        }
      }
      return shown;
    };
    m_h.app().setDetailsOpen(true);
    QVERIFY(WaitFor([&] { return IsOpen(window(), "detailsDialog"); }));
    QVERIFY(shownAsPlainText() >= 3);  // the home bar, the sidebar and the details' device name
    m_h.app().setDetailsOpen(false);
    m_h.app().setStorageOpen(true);
    QVERIFY(WaitFor([&] { return IsOpen(window(), "storageDialog"); }));
    QCOMPARE(TextOf(Within(window(), InDialog(window(), "storageDialog", "chipCard"), "kvValue")), name);
    QVERIFY(shownAsPlainText() >= 3);
  }

  void theWarrantyLinkCopiesTheSerialAndOpensThePage() {
    FakeClipboard clipboard;
    FakeOpener opener;
    SetClipboard(&clipboard);
    SetLinkOpener(&opener);
    DeviceState* d = show(Phone("clean-iphone15"));
    QVERIFY(d);
    // The fakes are unset right after the click, so the checks below show that copying, opening
    // and the toast all happened during the click.
    QSignalSpy toasts(&m_h.app(), &App::toast);
    Click(window(), One(window(), "warrantyLink"));
    SetClipboard(nullptr);
    SetLinkOpener(nullptr);
    QCOMPARE(clipboard.held.toStdString(), d->OverviewData()->Summary.Serial);
    QCOMPARE(opener.asked, (std::vector<QUrl>{QUrl(kCoverageUrl)}));
    // One click raises exactly one toast, and it is the success message.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.front().front().toString(),
             QString::fromStdString(locales::Format("en", "toastWarrantySerialCopied")));
  }
};

QTEST_MAIN(OverviewScreenTest)
#include "overview_screen_test.moc"
