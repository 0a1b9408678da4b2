#include "gui/report/report_export.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <ctime>
#include <fmt/chrono.h>

#include "gui/common/clipboard.h"
#include "gui/common/tasks.h"
#include "inspect/collect/error_text.h"
#include "locales/format.h"

namespace gui {
namespace {

constexpr qsizetype kMaxNamePart = 64;

// The program's one export lock, held from the dialog until the file is
// written; an export that finds it held does nothing.
std::atomic<bool> g_exporting{false};

struct ExportLock {
  ~ExportLock() { g_exporting.store(false); }
};

std::shared_ptr<ExportLock> takeExportLock() {
  bool expected = false;
  if (!g_exporting.compare_exchange_strong(expected, true)) return nullptr;
  return std::make_shared<ExportLock>();
}

QString text(std::string_view lang, const char* key, locales::Args args = {}) {
  return QString::fromStdString(locales::Format(lang, key, args));
}

QString failed(const inspect::Report& r, const QString& why) {
  return text(r.Lang, "toastExportFailed", {{"error", why.toStdString()}});
}

bool allowedInName(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Where the save dialog opens: the documents folder, else home.
QUrl startFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
  return QUrl::fromLocalFile(dir);
}

// A save-dialog filter: the name, then the pattern in parentheses. Qt Quick's
// own dialog takes the patterns from the name's first "(" on, so parentheses
// inside the name ("JSON (with raw data)") would turn its words into patterns
// and its first word into the suffix; the name keeps them as brackets.
QString filter(std::string_view lang, const char* key, const char* suffix) {
  QString name = text(lang, key);
  name.replace(u'(', u'[').replace(u')', u']');
  return name + QStringLiteral(" (*.") + QLatin1String(suffix) + u')';
}

SaveRequest requestFor(const inspect::Report& r) {
  return SaveRequest{
      text(r.Lang, "exportTitle"),
      ExportFileName(r),
      startFolder(),
      {filter(r.Lang, "exportFilterText", "txt"), filter(r.Lang, "exportFilterJSON", "json")},
      {QStringLiteral("txt"), QStringLiteral("json")},
  };
}

}  // namespace

QString SafeFileNamePart(const QString& part) {
  QString safe;
  for (char32_t c : part.toUcs4()) {
    if (safe.size() >= kMaxNamePart) break;
    const bool leadingDot = safe.isEmpty() && c == '.';
    safe += allowedInName(c) && !leadingDot ? QChar(char16_t(c)) : QChar(u'_');
  }
  return safe;
}

QString ExportFileName(const inspect::Report& r) {
  QString name = text(r.Lang, "exportFileName");
  if (!r.Summary.Serial.empty()) name += u'-' + SafeFileNamePart(QString::fromStdString(r.Summary.Serial));
  if (!inspect::IsZero(r.Time)) {
    const std::time_t t = std::chrono::system_clock::to_time_t(r.Time);
    std::tm local{};
    localtime_r(&t, &local);
    name += QString::fromStdString(fmt::format("-{:%Y%m%d-%H%M}", local));
  }
  return name + QStringLiteral(".txt");
}

bool IsJSONPath(const QString& path) {
  const QString last = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = last.lastIndexOf(u'.');
  return dot >= 0 && last.mid(dot).compare(QStringLiteral(".json"), Qt::CaseInsensitive) == 0;
}

QString WriteExport(const inspect::Report& r, const QString& path) {
  std::string content;
  if (IsJSONPath(path)) {
    base::Result<std::string> json = r.JSON();
    if (!json.ok()) return failed(r, QString::fromStdString(inspect::ErrorText(r.Lang, json.error())));
    content = std::move(*json);
  } else {
    content = r.Text();
  }
  // The content goes to a new file beside the old one, which replaces the old
  // one only once all of it is written: a failure leaves the old file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failed(r, QStringLiteral("open %1: %2").arg(path, file.errorString()));
  if (file.write(content.data(), qint64(content.size())) != qint64(content.size()) || !file.commit()) {
    const QString why = QStringLiteral("write %1: %2").arg(path, file.errorString());
    file.cancelWriting();
    return failed(r, why);
  }
  return text(r.Lang, "toastExported", {{"path", path.toStdString()}});
}

QString CopyReport(const inspect::Report& r) {
  if (CopyText(QString::fromStdString(r.Text()))) return text(r.Lang, "toastCopied");
  return text(r.Lang, "toastCopyFailed", {{"error", locales::Format(r.Lang, "errorClipboard")}});
}

ReportExporter::ReportExporter(QObject* parent) : QObject(parent), m_poster(std::make_shared<Poster>(this)) {}

ReportExporter::~ReportExporter() {
  m_poster->Detach();
  // A dialog still open is cancelled with the screen: the lock goes with it.
  m_pending = nullptr;
}

void ReportExporter::setReport(ReportObject* report) {
  if (report == m_report) return;
  m_report = report;
  emit reportChanged();
}

bool ReportExporter::Busy() { return g_exporting.load(); }

QString ReportExporter::copy() const { return m_report ? CopyReport(*m_report->Data()) : QString(); }

void ReportExporter::start() {
  if (!m_report) return;
  std::shared_ptr<ExportLock> lock = takeExportLock();
  if (!lock) return;
  std::shared_ptr<const inspect::Report> report = m_report->Data();
  const SaveRequest request = requestFor(*report);
  auto answer = [this, poster = m_poster, report, lock](const QString& path) mutable {
    if (path.isEmpty()) return;  // cancelled: the lock goes with this function
    // The file is written away from the interface thread; the lock is held
    // until it is on disk, and the message reaches this object only if it
    // is still there.
    StartTask([this, poster, report, lock, path]() mutable {
      const QString message = WriteExport(*report, path);
      lock.reset();
      poster->Post([this, message] { emit finished(message); });
    });
  };
  if (m_chooser) {
    m_chooser(request, std::move(answer));
    return;
  }
  m_pending = std::move(answer);
  const QUrl file = QUrl::fromLocalFile(QDir(request.folder.toLocalFile()).filePath(request.fileName));
  emit dialogRequested(request.title, request.folder, file, request.filters, request.suffixes);
}

void ReportExporter::answer(const QUrl& file) {
  if (!m_pending) return;
  auto pending = std::move(m_pending);
  m_pending = nullptr;
  pending(file.isLocalFile() ? file.toLocalFile() : QString());
}

}  // namespace gui
