/*
 * Turns one overview, and the device's report when there is one, into the fixed maps and lists the
 * QML overview screen reads. The constructor builds every part once, through the helpers here and
 * the battery, storage and text builders, in the overview's language. Afterwards the getters only
 * hand out copies of what was built. checkWarranty is the one action: it filters the serial,
 * copies it, opens the coverage page and returns the toast text.
 */
#include "gui/overview/overview_object.h"

#include "gui/common/clipboard.h"
#include "gui/common/link_opener.h"
#include "gui/overview/overview_maps.h"
#include "gui/overview/overview_texts.h"
#include "inspect/checks/status.h"
#include "locales/messages.h"

namespace gui {
namespace {

// One row per field, in the overview's order; the Find My label is looked up in the overview's
// language, so statusRows is true only for the row whose label is that exact text.
QVariantList keyFacts(std::string_view lang, const inspect::Overview& o) {
  const std::string findMy = locales::In(lang).CheckFindMy();
  QVariantList rows;
  for (const inspect::Field& f : o.Fields) {
    rows.append(QVariantMap{{"label", Q(f.Label)},
                            {"value", Q(f.Value)},
                            {"color", Q(ValueColor(lang, f.Label, f.Value))},
                            {"statusRows", f.Label == findMy}});
  }
  return rows;
}

// The serial as the coverage page takes it: its printable ASCII characters
// only. The phone chooses the text, and a line break or a control character
// on the clipboard could do more than fill in a form when pasted elsewhere.
QString printableSerial(const std::string& serial) {
  std::string kept;
  for (char c : serial) {
    // Keeps only bytes from 0x21 to 0x7e, so spaces are dropped as well; bytes of 0x80 and above
    // fail one of the two tests whatever the sign of char. "F2L X\n9" becomes "F2LX9".
    if (c > ' ' && c < 0x7f) kept += c;
  }
  return Q(kept);
}

QVariantList sectionList(const std::vector<inspect::Section>& sections) {
  QVariantList list;
  // Unlike the battery readings, a section keeps fields with an empty value (FieldList without
  // skipEmpty).
  for (const inspect::Section& s : sections) {
    list.append(QVariantMap{{"title", Q(s.Title)}, {"note", Q(s.Note)}, {"fields", FieldList(s.Fields)}});
  }
  return list;
}

// The inspect card: every category, with its result once there is a report.
QVariantMap inspectionMap(std::string_view lang, const inspect::Report* report) {
  QVariantList categories;
  std::vector<inspect::CategoryStatus> statuses;
  if (report) statuses = report->CategoryStatuses();
  // The list of categories comes from the language, not from the report, so every category is
  // listed. A category the report has no status for stays Unknown, and when a name appears more
  // than once the last match wins.
  for (const std::string& name : inspect::Categories(lang)) {
    inspect::Status status = inspect::Status::Unknown;
    for (const inspect::CategoryStatus& c : statuses) {
      if (c.Name == name) status = c.Status;
    }
    categories.append(QVariantMap{{"name", Q(name)},
                                  {"status", Q(inspect::StatusString(status))},
                                  {"statusLabel", Q(inspect::StatusLabel(status, lang))}});
  }
  // The verdict keys exist only when there is a report; QML must check hasReport before reading
  // them.
  QVariantMap map{{"hasReport", report != nullptr}, {"categories", categories}};
  if (report) {
    const auto [text, status] = report->Verdict();
    map["verdictText"] = Q(text);
    map["verdictStatus"] = Q(inspect::StatusString(status));
  }
  return map;
}

}  // namespace

QString Q(const std::string& text) { return QString::fromStdString(text); }

QVariantList FieldList(const std::vector<inspect::Field>& fields, bool skipEmpty) {
  QVariantList list;
  for (const inspect::Field& f : fields) {
    // With skipEmpty, a field with an empty value is left out; labels are never tested.
    if (skipEmpty && f.Value.empty()) continue;
    list.append(QVariantMap{{"label", Q(f.Label)}, {"value", Q(f.Value)}});
  }
  return list;
}

QVariantMap ICloudMap(const inspect::ICloud& icloud) {
  QVariantList classes;
  for (const inspect::SyncClass& c : icloud.Classes) {
    classes.append(QVariantMap{{"name", Q(c.Name)}, {"on", c.On}, {"known", c.Known}});
  }
  // lastBackup is empty for the zero time (see LocalMinuteText).
  return {{"classes", classes},
          {"backupOn", icloud.Backup},
          {"backupKnown", icloud.HasBackup},
          {"lastBackup", Q(LocalMinuteText(icloud.LastBackup))}};
}

OverviewObject::OverviewObject(std::shared_ptr<const inspect::Overview> overview,
                               std::shared_ptr<const inspect::Report> report, QObject* parent)
    : QObject(parent), m_overview(std::move(overview)), m_report(std::move(report)) {
  // The overview must not be null: it is read here and by every getter. The report may be null.
  const inspect::Overview& o = *m_overview;
  const std::string& lang = o.Lang;
  m_lang = Q(lang);
  m_serial = Q(o.Summary.Serial);
  m_fields = keyFacts(lang, o);
  // Without a battery or iCloud record, those maps stay empty. The storage maps are always built,
  // because the storage builders handle a missing record themselves.
  if (o.Battery) m_battery = BatteryMap(lang, *o.Battery);
  m_storageCard = StorageCardMap(lang, o);
  m_storage = StorageMap(lang, o);
  if (o.ICloud) m_icloud = ICloudMap(*o.ICloud);
  m_sections = sectionList(o.Sections);
  m_inspection = inspectionMap(lang, m_report.get());
}

QString OverviewObject::checkWarranty() const {
  // No printable characters means nothing is copied or opened and the result is empty.
  const QString serial = printableSerial(m_overview->Summary.Serial);
  if (serial.isEmpty()) return {};
  const std::string& lang = m_overview->Lang;
  // Copying is tried before the page is opened and its result kept. Both are always attempted, and
  // the failure toast of the open wins over that of the copy.
  const bool copied = CopyText(serial);
  const bool opened = CurrentLinkOpener().Open(QUrl(QString::fromLatin1(kCoverageUrl)));
  // Without a browser the address is what the user needs; without the copy, the truth.
  if (!opened) return Q(locales::Format(lang, "toastOpenFailed", {{"url", kCoverageUrl}}));
  if (!copied) return Q(locales::Format(lang, "toastCopyFailed", {{"error", locales::Format(lang, "errorClipboard")}}));
  return Q(locales::Format(lang, "toastWarrantySerialCopied"));
}

}  // namespace gui
