#include "gui/report/report_export.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <fmt/chrono.h>

#include "gui/common/clipboard.h"
#include "gui/common/tasks.h"
#include "gui/pdf/paper.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/collect/error_text.h"
#include "inspect/report/mask.h"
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

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString text(std::string_view lang, const char* key, locales::Args args = {}) {
  return qs(locales::Format(lang, key, args));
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
QString filter(std::string_view lang, const ExportFormat& format) {
  QString name = text(lang, format.filterKey);
  name.replace(u'(', u'[').replace(u')', u']');
  return name + QStringLiteral(" (*.") + QLatin1String(format.suffix) + u')';
}

SaveRequest requestFor(const inspect::Report& r) {
  SaveRequest request{text(r.Lang, "exportTitle"), ExportFileName(r, ExportFormats().front().suffix), startFolder(),
                      {}, {}};
  for (const ExportFormat& format : ExportFormats()) {
    request.filters << filter(r.Lang, format);
    request.suffixes << QLatin1String(format.suffix);
  }
  return request;
}

// A folder the user can be shown: a local one that exists. Qt Quick's own
// dialog passes through malformed folders ("file://root") while it accepts.
bool isShownFolder(const QUrl& url) {
  return url.isLocalFile() && url.host().isEmpty() && QFileInfo(url.toLocalFile()).isDir();
}

// The local path a dialog's file URL names. Qt Quick's own dialog reports a
// typed name as a bare path ("/home/anna/mine.txt"), without "file:".
QString localPath(const QUrl& url, const QString& folder) {
  if (url.isLocalFile() && url.host().isEmpty()) return url.toLocalFile();
  if (!url.scheme().isEmpty() || !url.host().isEmpty()) return {};
  const QString path = url.path();
  return path.startsWith(u'/') ? path : QDir(folder).filePath(path);
}

// The report as a PDF on the paper of its language and the user's region.
base::Result<std::string> pdfOf(const inspect::Report& r) {
  PdfOptions options;
  options.paper = PaperFor(r.Lang, PaperLocale());
  const QByteArray pdf = TRY(ReportPDF(r, options));
  return pdf.toStdString();
}

}  // namespace

const std::vector<ExportFormat>& ExportFormats() {
  static const std::vector<ExportFormat> formats{
      {"exportFilterText", "txt", [](const inspect::Report& r) -> base::Result<std::string> { return r.Text(); }},
      {"exportFilterJSON", "json", [](const inspect::Report& r) { return r.JSON(); }},
      {"exportFilterPDF", "pdf", pdfOf},
  };
  return formats;
}

QString SafeFileNamePart(const QString& part) {
  QString safe;
  for (char32_t c : part.toUcs4()) {
    if (safe.size() >= kMaxNamePart) break;
    const bool leadingDot = safe.isEmpty() && c == '.';
    safe += allowedInName(c) && !leadingDot ? QChar(char16_t(c)) : QChar(u'_');
  }
  return safe;
}

QString ExportFileName(const inspect::Report& r, const char* suffix) {
  QString name = text(r.Lang, "exportFileName");
  if (!r.Summary.Serial.empty()) name += u'-' + SafeFileNamePart(qs(r.Summary.Serial));
  if (!inspect::IsZero(r.Time)) {
    const std::time_t t = std::chrono::system_clock::to_time_t(r.Time);
    std::tm local{};
    localtime_r(&t, &local);
    name += qs(fmt::format("-{:%Y%m%d-%H%M}", local));
  }
  return name + u'.' + QLatin1String(suffix);
}

QString WithSuffix(const QString& path, const ExportFormat& format, const QString& defaultName) {
  if (path.endsWith(u'/')) return path + defaultName;
  const QString ending = u'.' + QLatin1String(format.suffix);
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (name.endsWith(ending, Qt::CaseInsensitive) && name.size() > ending.size()) return path;
  return path + ending;
}

QString WriteExport(const inspect::Report& r, const ExportFormat& format, const QString& path) {
  base::Result<std::string> content = format.render(r);
  if (!content.ok()) return failed(r, qs(inspect::ErrorText(r.Lang, content.error())));
  // The content goes to a new file beside the old one, which replaces the old
  // one only once all of it is written: a failure leaves the old file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failed(r, QStringLiteral("open %1: %2").arg(path, file.errorString()));
  if (file.write(content->data(), qint64(content->size())) != qint64(content->size()) || !file.commit()) {
    const QString why = QStringLiteral("write %1: %2").arg(path, file.errorString());
    file.cancelWriting();
    return failed(r, why);
  }
  return text(r.Lang, "toastExported", {{"path", path.toStdString()}});
}

QString CopyReport(const inspect::Report& r) {
  if (CopyText(qs(r.Text()))) return text(r.Lang, "toastCopied");
  return text(r.Lang, "toastCopyFailed", {{"error", locales::Format(r.Lang, "errorClipboard")}});
}

std::shared_ptr<const inspect::Report> SharedForm(std::shared_ptr<const inspect::Report> report, bool hide) {
  if (!hide || !report) return report;
  return std::make_shared<const inspect::Report>(inspect::Masked(*report));
}

// An export between its start and its write: the report as it is shared,
// the lock, the dialog's last folder and typed name, and a choice that
// waits for "Replace?".
struct ReportExporter::Pending {
  std::shared_ptr<const inspect::Report> report;
  std::shared_ptr<ExportLock> lock;
  SaveRequest request;
  QString folder;
  QString typedName;
  SaveChoice awaiting;
};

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

QString ReportExporter::copy(bool hide) const {
  return m_report ? CopyReport(*SharedForm(m_report->Data(), hide)) : QString();
}

void ReportExporter::start(bool hide) {
  if (!m_report) return;
  std::shared_ptr<ExportLock> lock = takeExportLock();
  if (!lock) return;
  auto pending = std::make_shared<Pending>();
  pending->report = SharedForm(m_report->Data(), hide);
  pending->lock = std::move(lock);
  pending->request = requestFor(*pending->report);
  pending->folder = pending->request.folder.toLocalFile();
  m_pending = pending;
  const SaveRequest& request = pending->request;
  if (m_chooser) {
    std::weak_ptr<Pending> waiting = pending;
    m_chooser(request, [this, waiting](const SaveChoice& choice) {
      if (waiting.lock() == m_pending) chosen(choice);
    });
    return;
  }
  const QUrl file = QUrl::fromLocalFile(QDir(pending->folder).filePath(request.fileName));
  emit dialogRequested(request.title, request.folder, file, request.filters, request.suffixes,
                       text(pending->report->Lang, "exportSave"));
  followNameField();
}

namespace {

// The item named name at or below item, through the items' own tree (a
// popup's items hang under the window's overlay, not under their QObject
// parents).
QQuickItem* itemNamed(QQuickItem* item, QLatin1String name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = itemNamed(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

QQuickItem* ReportExporter::fallbackNameField() const {
  auto* page = qobject_cast<QQuickItem*>(parent());
  if (page == nullptr || page->window() == nullptr) return nullptr;
  return itemNamed(page->window()->contentItem(), QLatin1String("fileNameTextField"));
}

void ReportExporter::followNameField() {
  QQuickItem* field = fallbackNameField();
  if (field == nullptr) return;
  // The name last typed, kept through the dialog's emptying of its field.
  connect(field, SIGNAL(textChanged()), this, SLOT(nameEdited()), Qt::UniqueConnection);
  nameEdited();
}

void ReportExporter::nameEdited() {
  QQuickItem* field = fallbackNameField();
  if (field == nullptr || !m_pending) return;
  const QString text = field->property("text").toString().trimmed();
  if (!text.isEmpty()) m_pending->typedName = text;
}

void ReportExporter::folderShown(const QUrl& folder) {
  if (!m_pending || !isShownFolder(folder)) return;
  m_pending->folder = folder.toLocalFile();
  QQuickItem* field = fallbackNameField();
  if (field == nullptr) return;
  followNameField();
  // Qt Quick's own dialog empties the name when the folder changes, after
  // telling of the change: the name is written back once it has.
  QPointer<QQuickItem> later(field);
  std::weak_ptr<Pending> waiting = m_pending;
  QTimer::singleShot(0, this, [later, waiting] {
    auto pending = waiting.lock();
    if (!later || !pending || !later->property("text").toString().isEmpty()) return;
    later->setProperty("text", pending->typedName.isEmpty() ? pending->request.fileName : pending->typedName);
    // The dialog takes a name (and enables its Save button) once its
    // editing is finished.
    QMetaObject::invokeMethod(later, "editingFinished");
  });
}

void ReportExporter::answer(const QUrl& file, const QUrl& folder, int format) {
  if (!m_pending) return;
  if (file.isEmpty()) {
    m_pending = nullptr;  // cancelled: the lock goes with it
    return;
  }
  if (isShownFolder(folder)) m_pending->folder = folder.toLocalFile();
  // Qt Quick's own dialog loses a typed name in several ways (a bare path,
  // a name cut off after a folder change); the name last typed in its field
  // is what the user chose.
  QString path;
  if (fallbackNameField() != nullptr) {
    const QString& typed = m_pending->typedName;
    path = typed.isEmpty() ? m_pending->folder + u'/' : QDir(m_pending->folder).filePath(typed);
  } else {
    path = localPath(file, m_pending->folder);
  }
  chosen(SaveChoice{path, format});
}

void ReportExporter::chosen(const SaveChoice& choice) {
  if (!m_pending) return;
  if (choice.path.isEmpty()) {
    m_pending = nullptr;
    return;
  }
  const int format = std::clamp(choice.format, 0, int(ExportFormats().size()) - 1);
  const ExportFormat& f = ExportFormats()[size_t(format)];
  const QString defaultName = ExportFileName(*m_pending->report, f.suffix);
  const QString path = QDir::cleanPath(WithSuffix(choice.path, f, defaultName));
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) {
    m_pending->awaiting = SaveChoice{path, format};
    const std::string& lang = m_pending->report->Lang;
    emit replaceRequested(text(lang, "exportReplaceTitle", {{"name", info.fileName().toStdString()}}),
                          text(lang, "exportReplaceText", {{"folder", info.absolutePath().toStdString()}}));
    return;
  }
  write(path, format);
}

void ReportExporter::replace(bool agreed) {
  if (!m_pending || m_pending->awaiting.path.isEmpty()) return;
  if (!agreed) {
    m_pending = nullptr;
    return;
  }
  write(m_pending->awaiting.path, m_pending->awaiting.format);
}

void ReportExporter::write(const QString& path, int format) {
  std::shared_ptr<Pending> pending = std::move(m_pending);
  m_pending = nullptr;
  // The file is written away from the interface thread; the lock is held
  // until it is on disk, and the message reaches this object only if it is
  // still there.
  StartTask([this, poster = m_poster, report = pending->report, lock = pending->lock, path, format]() mutable {
    const QString message = WriteExport(*report, ExportFormats()[size_t(format)], path);
    lock.reset();
    poster->Post([this, message] { emit finished(message); });
  });
}

}  // namespace gui
