// Copying a report to the clipboard and exporting it as a file, in one of
// the export formats (text, JSON, PDF), with identifiers hidden while "Hide
// serial numbers" is on.
//
// An export asks for a path on the interface thread, one export at a time
// in the whole program: a second one started while the first one's dialog
// is open is ignored. The chosen format decides the content and the file
// name's suffix; a file that exists is replaced only once the user agreed.
// The file is then written on a background thread, atomically: a failed
// write leaves any old file as it was, and "Exported to …" is said only
// once the whole file is on disk.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"
#include "gui/common/poster.h"
#include "gui/report/report_object.h"
#include "inspect/checks/report.h"

class QQuickItem;

namespace gui {

// One way to export a report. A new format is a new entry in ExportFormats().
struct ExportFormat {
  const char* filterKey;  // the catalogue key of its name in the save dialog
  const char* suffix;     // the file name's suffix, without the dot
  std::function<base::Result<std::string>(const inspect::Report&)> render;
};

// Text, JSON, then PDF: the save dialog's filters in this order.
const std::vector<ExportFormat>& ExportFormats();

// What the save dialog is asked to show.
struct SaveRequest {
  QString title;
  QString fileName;      // the default file name, with the first format's suffix
  QUrl folder;           // where the dialog opens
  QStringList filters;   // "Text report (*.txt)", "JSON [with raw data] (*.json)", "PDF report (*.pdf)"
  QStringList suffixes;  // the suffix of each filter: "txt", "json", "pdf"
};

// The user's choice in a save dialog: the path and the index of the format.
struct SaveChoice {
  QString path;
  int format = 0;
};

// Asks the user for a path and calls answer exactly once on the interface
// thread with it, or with an empty path when the dialog was cancelled or
// failed. Dropping answer uncalled counts as a cancel.
using PathChooser = std::function<void(const SaveRequest& request, std::function<void(const SaveChoice&)> answer)>;

// A serial number made safe as part of a file name: ASCII letters and
// digits, ".", "_" and "-" stay, every other character (a masked serial's
// "*" too) becomes "_", a leading "." becomes "_", and at most 64
// characters are kept. Real serials pass unchanged.
QString SafeFileNamePart(const QString& text);

// "inspection-report", then "-" and the serial when known, then "-" and the
// inspection's local time as 20240305-1407 when known, then "." and suffix.
QString ExportFileName(const inspect::Report& report, const char* suffix = "txt");

// path with "." and the format's suffix added unless its name ends in it
// (in any letter case). A path that names a folder (it ends in "/") gets
// defaultName there.
QString WithSuffix(const QString& path, const ExportFormat& format, const QString& defaultName);

// Writes the report to path in format, atomically. Returns the message to
// show, in the report's language: "Exported to …" or "Export failed: …".
QString WriteExport(const inspect::Report& report, const ExportFormat& format, const QString& path);

// Writes the report's text to the clipboard and reads it back. Returns the
// message to show: "Report copied …" or "Copy failed: …".
QString CopyReport(const inspect::Report& report);

// The report as copied and exported: with its identifiers hidden (see
// inspect::Masked) when hide is set.
std::shared_ptr<const inspect::Report> SharedForm(std::shared_ptr<const inspect::Report> report, bool hide);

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

  // Copies the report (identifiers hidden when hide is set); returns the
  // message to show.
  Q_INVOKABLE QString copy(bool hide) const;
  // Starts an export of the report (identifiers hidden when hide is set);
  // nothing happens while another export waits for its dialog or writes its
  // file.
  Q_INVOKABLE void start(bool hide);
  // The dialog's answer: the file it reports, the folder it last showed and
  // the index of the chosen filter; an empty file when it was cancelled.
  Q_INVOKABLE void answer(const QUrl& file, const QUrl& folder, int format);
  // The dialog shows folder: kept as the folder of a typed name when it is
  // one; a file name the dialog emptied on the way is written back.
  Q_INVOKABLE void folderShown(const QUrl& folder);
  // The user's answer to "Replace …?".
  Q_INVOKABLE void replace(bool agreed);

  // Replaces the dialog (tests); null brings the screen's dialog back.
  void SetPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }
  // True while some export in the program holds the export lock.
  static bool Busy();

 signals:
  void reportChanged();
  // The screen opens its save dialog with these and answers through answer().
  // file is the default file name in folder; suffixes go with the filters.
  void dialogRequested(const QString& title, const QUrl& folder, const QUrl& file, const QStringList& filters,
                       const QStringList& suffixes, const QString& acceptLabel);
  // The file exists: the screen asks whether to replace it and answers
  // through replace().
  void replaceRequested(const QString& title, const QString& text);
  // An export ended with this message to show (not after a cancel).
  void finished(const QString& message);

 private:
  struct Pending;
  void chosen(const SaveChoice& choice);
  void write(const QString& path, int format);
  // The name field of Qt Quick's own save dialog, when that dialog is used.
  QQuickItem* fallbackNameField() const;
  // Keeps the name last typed in that field.
  void followNameField();
  Q_SLOT void nameEdited();

  QPointer<ReportObject> m_report;
  PathChooser m_chooser;
  std::shared_ptr<Pending> m_pending;  // an export between its start and its write
  PosterRef m_poster;
};

}  // namespace gui
