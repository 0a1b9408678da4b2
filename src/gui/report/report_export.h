// Copying a report to the clipboard and exporting it as a text or JSON file.
//
// An export asks for a path on the interface thread, one export at a time
// in the whole program: a second one started while the first one's dialog
// is open is ignored. The file is then written on a background thread,
// atomically: a failed write leaves any old file as it was, and "Exported
// to …" is said only once the whole file is on disk.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "gui/common/poster.h"
#include "gui/report/report_object.h"
#include "inspect/checks/report.h"

namespace gui {

// What the save dialog is asked to show.
struct SaveRequest {
  QString title;
  QString fileName;     // the default file name
  QUrl folder;          // where the dialog opens
  QStringList filters;  // "Text report (*.txt)", "JSON [with raw data] (*.json)"
  QStringList suffixes;  // the suffix of each filter: "txt", "json"
};

// Asks the user for a path and calls answer exactly once on the interface
// thread with it, or with an empty text when the dialog was cancelled or
// failed. Dropping answer uncalled counts as a cancel.
using PathChooser = std::function<void(const SaveRequest& request, std::function<void(const QString& path)> answer)>;

// A serial number made safe as part of a file name: ASCII letters and
// digits, ".", "_" and "-" stay, every other character becomes "_", a
// leading "." becomes "_", and at most 64 characters are kept. Real serials
// pass unchanged.
QString SafeFileNamePart(const QString& text);

// "inspection-report", then "-" and the serial when known, then "-" and the
// inspection's local time as 20240305-1407 when known, then ".txt".
QString ExportFileName(const inspect::Report& report);

// True when the last component of path ends in ".json", in any case.
bool IsJSONPath(const QString& path);

// Writes the report to path as JSON (IsJSONPath) or text, atomically.
// Returns the message to show, in the report's language: "Exported to …"
// or "Export failed: …".
QString WriteExport(const inspect::Report& report, const QString& path);

// Writes the report's text to the clipboard and reads it back. Returns the
// message to show: "Report copied …" or "Copy failed: …".
QString CopyReport(const inspect::Report& report);

// The report screen's output actions, for QML. A dialog the chooser opens
// belongs to the screen: without a chooser set, start() emits
// dialogRequested and the screen answers through answer().
class ReportExporter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(gui::ReportObject* report READ report WRITE setReport NOTIFY reportChanged)

 public:
  explicit ReportExporter(QObject* parent = nullptr);
  ~ReportExporter() override;

  ReportObject* report() const { return m_report; }
  void setReport(ReportObject* report);

  // Copies the report; returns the message to show.
  Q_INVOKABLE QString copy() const;
  // Starts an export of the report; nothing happens while another export
  // waits for its dialog or writes its file.
  Q_INVOKABLE void start();
  // The dialog's answer: the chosen file, or an empty URL when cancelled.
  Q_INVOKABLE void answer(const QUrl& file);

  // Replaces the dialog (tests); null brings the screen's dialog back.
  void SetPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }
  // True while some export in the program holds the export lock.
  static bool Busy();

 signals:
  void reportChanged();
  // The screen opens its save dialog with these and answers through answer().
  // file is the default file name in folder; suffixes go with the filters.
  void dialogRequested(const QString& title, const QUrl& folder, const QUrl& file, const QStringList& filters,
                       const QStringList& suffixes);
  // An export ended with this message to show (not after a cancel).
  void finished(const QString& message);

 private:
  void chosen(std::shared_ptr<const inspect::Report> report, std::shared_ptr<void> lock, const QString& path);

  QPointer<ReportObject> m_report;
  PathChooser m_chooser;
  std::function<void(const QString&)> m_pending;  // the screen's dialog is open
  PosterRef m_poster;
};

}  // namespace gui
