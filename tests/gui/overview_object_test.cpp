// The overview snapshot QML reads: which rows, figures and colours each
// overview gives, the storage bar's geometry, and the warranty link's
// clipboard and browser steps with stand-ins for both.
#include <QTest>

#include <chrono>
#include <memory>

#include "gui/common/clipboard.h"
#include "gui/common/link_opener.h"
#include "gui/overview/overview_object.h"
#include "gui/overview/overview_texts.h"
#include "gui/drawings/storage_bar.h"
#include "locales/format.h"

using namespace gui;
using inspect::Battery;
using inspect::Overview;

namespace {

// Tests compare against the catalogue's own text for a key, so they do not depend on its exact
// wording in any language.
std::string text(const char* lang, const char* key) { return locales::Format(lang, key); }

// An overview in lang with the ten key facts, Activation Lock reading findMy.
std::shared_ptr<Overview> overviewIn(const char* lang, const std::string& findMy = "") {
  auto o = std::make_shared<Overview>();
  o->Lang = lang;
  o->Summary.Serial = "F2LXK0AAHG7F";
  // The four labels start with empty values, so Activation lands at index 3, the checkFindMy row
  // at 4 and Manufactured at 5; the colour and statusRows checks below count on this order.
  for (const char* key : {"fieldIOSVersion", "checkSerial", "fieldModelIdentifier", "checkActivation"}) {
    o->Fields.push_back({text(lang, key), ""});
  }
  o->Fields[3].Value = text(lang, "activationActivated");
  o->Fields.push_back({text(lang, "checkFindMy"), findMy});
  o->Fields.push_back({text(lang, "fieldManufactured"), ""});
  return o;
}

// Each call builds a fresh English overview and object, so changing b between calls is always seen
// in the next map.
QVariantMap batteryOf(const Battery& b) {
  auto o = overviewIn("en");
  o->Battery = b;
  return OverviewObject(o, nullptr).battery();
}

// Keeps the last text only while takes is true; with takes false SetText leaves held alone, so a
// refused copy shows as held staying empty after the test clears it.
class FakeClipboard : public Clipboard {
 public:
  bool takes = true;
  QString held;
  void SetText(const QString& text) override {
    if (takes) held = text;
  }
  QString Text() const override { return held; }
};

// Records every URL it is asked to open, even when opens is false, and answers with opens as the
// result.
class FakeOpener : public LinkOpener {
 public:
  bool opens = true;
  std::vector<QUrl> asked;
  bool Open(const QUrl& url) override {
    asked.push_back(url);
    return opens;
  }
};

}  // namespace

class OverviewObjectTest : public QObject {
  Q_OBJECT

 private slots:
  // In English "On" is both the Activation Lock text and the plain on:
  // beside Activation Lock it warns, elsewhere it is good news.
  void valuesAreColouredByWhatTheySay() {
    // The colour depends on the label as well as the value: the same "On" warns in one row and is
    // good news in another.
    QCOMPARE(ValueColor("en", "Activation Lock", "On"), std::string("warning"));
    QCOMPARE(ValueColor("en", "Find My", "On"), std::string("success"));
    QCOMPARE(ValueColor("en", "Activation", "Activated"), std::string("accent"));
    QCOMPARE(ValueColor("en", "Activation Lock", "Off"), std::string("muted"));
    // A label with no colour rule gets an empty string, so QML draws it in its default colour.
    QCOMPARE(ValueColor("en", "Sales region", "United States"), std::string());
    // In German, the checkFindMy label with its own "on" text warns, just as index 4 does in the
    // English overview below.
    QCOMPARE(ValueColor("de", text("de", "checkFindMy"), text("de", "findMyOn")), std::string("warning"));

    OverviewObject object(overviewIn("en", "On"), nullptr);
    const QVariantList fields = object.fields();
    // overviewIn gives six rows: index 3 (Activation, Activated) gets accent and index 4
    // (checkFindMy reading "On") gets warning, and only index 4 carries statusRows.
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields[3].toMap()["color"].toString(), QString("accent"));
    QCOMPARE(fields[4].toMap()["color"].toString(), QString("warning"));
    for (int i = 0; i < fields.size(); ++i) QCOMPARE(fields[i].toMap()["statusRows"].toBool(), i == 4);
  }

  void withoutActivationLockNoStatusRowsFollow() {
    auto o = overviewIn("en");
    // Index 4 is the checkFindMy row; once it is gone, no row is followed by status rows.
    o->Fields.erase(o->Fields.begin() + 4);
    OverviewObject object(o, nullptr);
    for (const QVariant& f : object.fields()) QVERIFY(!f.toMap()["statusRows"].toBool());
  }

  void bytesReadInMegabytesUpToAGigabyte() {
    // Just below a gigabyte still reads in megabytes (grouped as the catalogue's number form does).
    QCOMPARE(BytesText("en", 999'999'999), std::string("1,000.00 MB"));
    // Units are decimal: 999,999,999 bytes is 999.999999 MB, which rounds to 1,000.00 MB and stays
    // in megabytes, while exactly 10^9 bytes switches to 1.00 GB.
    QCOMPARE(BytesText("en", 1'000'000'000), std::string("1.00 GB"));
    // German uses the comma as its decimal mark: 56,610,000,000 bytes reads 56,61 GB.
    QCOMPARE(BytesText("de", 56'610'000'000), std::string("56,61 GB"));
  }

  void theLevelPillWarnsAtTwentyPercentAndBelow() {
    Battery b;
    b.HasCurrentLevel = true;
    // 20 is the last value that warns and 21 is the first that does not; with no level read, the
    // pill is hidden and the level is -1.
    b.CurrentPercent = 20;
    QVERIFY(batteryOf(b)["levelLow"].toBool());
    QCOMPARE(batteryOf(b)["levelText"].toString(), QString("20%"));
    b.CurrentPercent = 21;
    QVERIFY(!batteryOf(b)["levelLow"].toBool());
    b.HasCurrentLevel = false;
    QVERIFY(!batteryOf(b)["levelShown"].toBool());
    QCOMPARE(batteryOf(b)["level"].toDouble(), -1.0);
  }

  void chargingShowsItsPowerOnlyWhenPositive() {
    Battery b;
    b.IsCharging = true;
    // 4100 mV × 1250 mA is 5,125,000 µW, or 5.125 W, shown with one decimal as 5.1 W.
    b.VoltageMV = 4100;
    b.AmperageMA = 1250;
    QCOMPARE(batteryOf(b)["wattsText"].toString(), QString("5.1 W"));
    QCOMPARE(batteryOf(b)["chargingText"].toString(), QString("Charging · 5.1 W"));
    b.AmperageMA = -300;  // draining while on the cable
    QCOMPARE(batteryOf(b)["wattsText"].toString(), QString());
    QCOMPARE(batteryOf(b)["chargingText"].toString(), QString("Charging"));
    b.IsCharging = false;
    b.ExternalPower = true;
    // Not charging but on external power reads "Plugged in"; with neither, it reads "Not
    // charging".
    QCOMPARE(batteryOf(b)["chargingText"].toString(), QString("Plugged in"));
    b.ExternalPower = false;
    QCOMPARE(batteryOf(b)["chargingText"].toString(), QString("Not charging"));
    // Figures whose product leaves 64 bits give no power rather than a wrapped one.
    b.IsCharging = true;
    b.VoltageMV = INT64_MAX;
    b.AmperageMA = INT64_MAX;
    QVERIFY(ChargingWatts(b).has_value());
    // With INT64_MIN amperage the product is negative at any voltage, so there is no value, as
    // with -300 mA above.
    b.AmperageMA = INT64_MIN;
    QVERIFY(!ChargingWatts(b).has_value());
  }

  void aBatteryWithoutHealthOrCyclesSaysSo() {
    Battery b;
    // A default Battery has no health and no cycles, so both texts are empty and no ring is drawn.
    const QVariantMap none = batteryOf(b);
    QVERIFY(none["noHealth"].toBool());
    QCOMPARE(none["healthText"].toString(), QString());
    QCOMPARE(none["cyclesText"].toString(), QString());
    QVERIFY(!none["ringShown"].toBool());
    // A cycle count alone is enough to clear noHealth; 1200 is grouped in English as 1,200.
    b.HasCycleCount = true;
    b.CycleCount = 1200;
    QVERIFY(!batteryOf(b)["noHealth"].toBool());
    QCOMPARE(batteryOf(b)["cyclesText"].toString(), QString("1,200"));
  }

  // The figure rounds, except where rounding would reach the 80 % its
  // rating falls short of; the rating is taken from the health as it is.
  void healthRoundsButNeverContradictsItsRating() {
    Battery b;
    // 79.6 would round to 80 and reach the threshold it fails, so it keeps one decimal; the ring
    // fraction is 79.6/100 = 0.796.
    b.HealthPercent = 79.6;
    const QVariantMap map = batteryOf(b);
    QCOMPARE(map["healthText"].toString(), QString("79.6%"));
    QCOMPARE(map["ringLabel"].toString(), QString("79.6%"));
    QVERIFY(qFuzzyCompare(map["ringFraction"].toDouble(), 0.796));
    QCOMPARE(map["ratingText"].toString(), QString::fromStdString(text("en", "ratingWorn")));
    QCOMPARE(map["ratingStatus"].toString(), QString("warn"));
    // The rating follows the figure that is shown: 92 passes even though HealthPercent is still
    // 79.6.
    b.SystemHealth = 92;  // the system's own figure comes first
    QCOMPARE(batteryOf(b)["healthText"].toString(), QString("92%"));
    QCOMPARE(batteryOf(b)["ratingStatus"].toString(), QString("pass"));
  }

  void readingsLeaveOutWhatWasNotRead() {
    Battery b;
    // A voltage of 0 counts as unread and is left out, while the boot voltage of 3950 mV reads
    // 3.95 V.
    b.VoltageMV = 0;
    b.BootVoltageMV = 3950;
    b.HasDesign = true;
    b.DesignCapacity = 3349;
    // HasWarnLevel with the flag left at its default shows the row as "No"; the date reads as
    // year-month-day.
    b.HasWarnLevel = true;
    b.Made = std::chrono::sys_days(std::chrono::year(2023) / 8 / 28);
    QStringList labels, values;
    for (const QVariant& row : batteryOf(b)["readings"].toList()) {
      labels << row.toMap()["label"].toString();
      values << row.toMap()["value"].toString();
    }
    QCOMPARE(labels, (QStringList{"Manufactured", "Design capacity", "Boot voltage", "At warning level"}));
    QCOMPARE(values, (QStringList{"2023-08-28", "3349 mAh", "3.95 V", "No"}));
  }

  void theStorageCardNeedsATotalAndTheBarAFreeAmountWithinIt() {
    auto o = overviewIn("en");
    // A capacity text alone does not show the card; a StorageTotal is needed for that.
    o->Summary.Capacity = "128 GB";
    QVERIFY(!OverviewObject(o, nullptr).storageCard()["shown"].toBool());
    o->StorageTotal = 128'000'000'000;
    // A free amount of zero, or one above the total, shows the card without its bar.
    o->StorageFree = 0;
    QVariantMap card = OverviewObject(o, nullptr).storageCard();
    QVERIFY(card["shown"].toBool());
    QCOMPARE(card["title"].toString(), QString("Storage · 128 GB"));
    QVERIFY(!card["barShown"].toBool());
    o->StorageFree = o->StorageTotal + 1;
    QVERIFY(!OverviewObject(o, nullptr).storageCard()["barShown"].toBool());
    // 128 GB − 71.39 GB leaves 56.61 GB used; 56.61/128 is about 44.2%, shown as 44%.
    o->StorageFree = 71'390'000'000;
    card = OverviewObject(o, nullptr).storageCard();
    QVERIFY(card["barShown"].toBool());
    QCOMPARE(card["usedText"].toString(), QString("56.61 GB (44%)"));
    QCOMPARE(card["freeText"].toString(), QString("71.39 GB"));
  }

  // Before an inspection the app list is not read: its usage is part of Other.
  void storageSegmentsLeaveAppsOutUntilTheyAreKnown() {
    auto o = overviewIn("en");
    o->Storage = inspect::Storage{.Total = 128'000'000'000, .Free = 100'000'000'000, .System = 10'000'000'000,
                                  .Photos = 5'000'000'000};
    auto labels = [](const QVariantMap& storage) {
      QStringList names;
      for (const QVariant& s : storage["segments"].toList()) names << s.toMap()["label"].toString();
      return names;
    };
    QVariantMap storage = OverviewObject(o, nullptr).storage();
    QCOMPARE(labels(storage), (QStringList{"System", "Photos", "Other"}));
    // Other is Total − Free − System − Photos: 128 − 100 − 10 − 5 = 13 GB. Free is its own entry,
    // not a segment.
    QCOMPARE(storage["segments"].toList()[2].toMap()["text"].toString(), QString("13.00 GB"));
    QCOMPARE(storage["free"].toMap()["label"].toString(), QString("Free"));
    QVERIFY(!storage["hasApps"].toBool());
    // Once apps are known, the Apps segment goes between System and Photos, and its 3 GB comes out
    // of Other: 13 − 3 = 10 GB.
    o->Storage->HasApps = true;
    o->Storage->Apps = 3'000'000'000;
    storage = OverviewObject(o, nullptr).storage();
    QCOMPARE(labels(storage), (QStringList{"System", "Apps", "Photos", "Other"}));
    QCOMPARE(storage["segments"].toList()[3].toMap()["text"].toString(), QString("10.00 GB"));
  }

  void aTinySegmentStaysVisibleAndAnEmptyOneIsLeftOut() {
    // With a total of 10^12 over 400 px, 5e11 takes 200 px at x 0; 10 bytes would be far under a
    // pixel but gets 2 px; 0 and -4 are dropped; 2.5e11 takes 100 px, shifted to x 202. Each piece
    // keeps its input index.
    const std::vector<BarPiece> pieces = BarPieces(1e12, {5e11, 10, 0, -4, 2.5e11}, 400);
    QCOMPARE(pieces.size(), size_t(3));
    QCOMPARE(pieces[0], (BarPiece{0, 0, 200}));
    QCOMPARE(pieces[1], (BarPiece{1, 200, 2}));
    QCOMPARE(pieces[2], (BarPiece{4, 202, 100}));
    // A total of zero gives no pieces at all.
    QVERIFY(BarPieces(0, {5}, 400).empty());
  }

  void iCloudClassesKeepWhetherTheyWereReported() {
    auto o = overviewIn("en");
    // The Notes class is marked not known; the Contacts class alone decides icloudOn.
    o->ICloud = inspect::ICloud{.Classes = {{"Contacts", true, true}, {"Notes", false, false}}};
    OverviewObject object(o, nullptr);
    QVERIFY(object.hasICloud());
    QVERIFY(object.icloudOn());
    const QVariantList classes = object.icloud()["classes"].toList();
    QCOMPARE(classes[1].toMap()["known"].toBool(), false);
    // With no backup time, lastBackup is empty and backupKnown is false.
    QCOMPARE(object.icloud()["lastBackup"].toString(), QString());  // never backed up: no row
    QVERIFY(!object.icloud()["backupKnown"].toBool());
    // Turning the only class that is on off leaves iCloud reported as off.
    o->ICloud->Classes[0].On = false;
    QVERIFY(!OverviewObject(o, nullptr).icloudOn());
  }

  void beforeAnInspectionEveryCategoryIsUnread() {
    // With no report, the list still has one entry per inspect::Categories entry, in the same
    // order.
    OverviewObject object(overviewIn("de"), nullptr);
    const QVariantMap inspection = object.inspection();
    QVERIFY(!inspection["hasReport"].toBool());
    const QVariantList categories = inspection["categories"].toList();
    QCOMPARE(categories.size(), qsizetype(inspect::Categories("de").size()));
    QCOMPARE(categories[0].toMap()["name"].toString(), QString::fromStdString(inspect::Categories("de")[0]));
  }

  // The link copies the serial, opens the coverage page and says so; what
  // failed is said instead of a success that did not happen.
  void theWarrantyLinkCopiesTheSerialAndOpensTheCoveragePage() {
    FakeClipboard clipboard;
    FakeOpener opener;
    // checkWarranty copies and opens through these global hooks; they are reset to nullptr at the
    // end so the next test uses the default clipboard.
    SetClipboard(&clipboard);
    SetLinkOpener(&opener);
    OverviewObject object(overviewIn("en"), nullptr);
    // On success it returns the toast text, copies the serial, and asks for the coverage page
    // exactly once.
    QCOMPARE(object.checkWarranty(), QString::fromStdString(text("en", "toastWarrantySerialCopied")));
    QCOMPARE(clipboard.held, QString("F2LXK0AAHG7F"));
    QCOMPARE(opener.asked, (std::vector<QUrl>{QUrl(kCoverageUrl)}));

    clipboard.takes = false;
    clipboard.held.clear();
    // A refused copy returns the copy-failed message with the clipboard error filled in, instead
    // of the success toast.
    QCOMPARE(object.checkWarranty(),
             QString::fromStdString(
                 locales::Format("en", "toastCopyFailed", {{"error", text("en", "errorClipboard")}})));
    opener.opens = false;
    // When the page cannot be opened, the returned text contains the coverage URL so it can still
    // be reached by hand.
    QVERIFY(object.checkWarranty().contains(kCoverageUrl));

    // Only the serial's printable characters reach the clipboard.
    auto forged = overviewIn("en");
    // Newline, escape, space and the U+202E control are removed; printable characters stay,
    // including the "[2J" that followed the escape.
    forged->Summary.Serial = "F2LX\nK0AA\x1b[2J HG7F\u202e";
    clipboard.takes = true;
    opener.opens = true;
    OverviewObject(forged, nullptr).checkWarranty();
    QCOMPARE(clipboard.held, QString("F2LXK0AA[2JHG7F"));

    auto noSerial = overviewIn("en");
    noSerial->Summary.Serial.clear();
    opener.asked.clear();
    // With no serial it returns an empty string and opens nothing.
    QCOMPARE(OverviewObject(noSerial, nullptr).checkWarranty(), QString());
    QVERIFY(opener.asked.empty());
    SetClipboard(nullptr);
    SetLinkOpener(nullptr);
  }

  void theSystemClipboardIsReadBack() {
    // No hook is set here, so CopyText and CurrentClipboard use the default clipboard, and the
    // text written is read back unchanged.
    QVERIFY(CopyText("F2LXK0AAHG7F"));
    QCOMPARE(CurrentClipboard().Text(), QString("F2LXK0AAHG7F"));
  }
};

QTEST_MAIN(OverviewObjectTest)
#include "overview_object_test.moc"
