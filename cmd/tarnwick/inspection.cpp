#include "inspection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/device.h"
#include "gui/pdf/offscreen_app.h"
#include "gui/pdf/paper.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/checks/analysis.h"
#include "inspect/capture/capture.h"
#include "inspect/collect/collect.h"
#include "inspect/collect/open_device.h"
#include "inspect/collect/step.h"
#include "inspect/report/mask.h"
#include "locales/format.h"
#include "history_use.h"
#include "inspection_history.h"
#include "opening.h"
#include "output.h"

namespace cli {
namespace {

// An error whose text is a catalogue message and whose cause stays testable.
base::Error said(const std::string& text, const base::Error& cause) { return base::Error::WithCauses(text, {cause}); }

// The detail of a damaged capture without the words the message already says.
std::string damage(const base::Error& err) {
  const std::string prefix = inspect::ErrCaptureDamaged.Text() + ": ";
  const std::string& text = err.Text();
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

base::Result<inspect::Capture> load(const InspectOptions& o) {
  auto capture = inspect::LoadCapture(o.loadPath);
  if (capture.ok()) return capture;
  const base::Error& err = capture.error();
  const std::string& path = o.loadPath;
  if (base::Is(err, inspect::ErrNotCapture)) return said(locales::Format(o.lang, "captureNotCapture", {{"path", path}}), err);
  if (base::Is(err, inspect::ErrCaptureNewer)) return said(locales::Format(o.lang, "captureNewer", {{"path", path}}), err);
  if (base::Is(err, inspect::ErrCaptureDamaged)) {
    return said(locales::Format(o.lang, "captureDamaged", {{"path", path}, {"error", damage(err)}}), err);
  }
  return said(locales::Format(o.lang, "captureUnreadable", {{"path", path}, {"error", err.Text()}}), err);
}

// Writes the capture; returns the digest of what was written.
base::Result<std::string> save(const InspectOptions& o, const inspect::Capture& capture) {
  base::Result<std::string> saved = inspect::SaveCapture(o.savePath, capture.Raw, capture.Time);
  if (saved.ok()) return saved;
  return said(locales::Format(o.lang, "captureUnwritten", {{"path", o.savePath}, {"error", saved.error().Text()}}),
              saved.error());
}

// The messages that say why a file cannot be written where it was asked for.
struct targetMessages {
  const char* pathIsFolder;
  const char* folderMissing;
  const char* folderNotFolder;
  const char* folderReadOnly;
};
constexpr targetMessages kCaptureTarget{"capturePathIsFolder", "captureFolderMissing", "captureFolderNotFolder",
                                        "captureFolderReadOnly"};
constexpr targetMessages kPdfTarget{"pdfPathIsFolder", "pdfFolderMissing", "pdfFolderNotFolder", "pdfFolderReadOnly"};

// Whether a file can be written at path, asked before the phone is read
// for half a minute: the folder exists, is a folder and may be written to,
// and the path is not a folder itself. The writing is the file writer's.
base::Status checkTarget(const std::string& path, const std::string& lang, const targetMessages& say) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const auto refuse = [&](const char* key) {
    return base::Error(locales::Format(lang, key, {{"path", path}, {"folder", folder}}));
  };
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return refuse(say.pathIsFolder);
  if (::stat(folder.c_str(), &st) != 0) return refuse(errno == ENOTDIR ? say.folderNotFolder : say.folderMissing);
  if (!S_ISDIR(st.st_mode)) return refuse(say.folderNotFolder);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(say.folderReadOnly);
  return base::Ok();
}

base::Status print(const InspectOptions& o, const inspect::Report& report) {
  std::string out;
  if (o.json) {
    out = TRY(report.JSON());
    out += "\n";
  } else {
    out = report.Text();
  }
  base::Status written = WriteStdout(out);
  if (written.ok()) return written;
  return said(locales::Format(o.lang, "cliWriteFailed", {{"error", written.error().Text()}}), written.error());
}

// The PDF, laid out without a display: a report is often written from a
// terminal with no screen at all. With -hide-serials it is the PDF of the
// masked report, as the window's export is.
base::Status writePDF(const InspectOptions& o, const inspect::Report& report, const inspect::Capture& capture) {
  const gui::OffscreenApp app;
  const gui::PdfOptions options{
      gui::PaperFor(o.lang, gui::PaperLocale()),
      capture.Digest,
  };
  base::Status written = gui::WriteReportPDF(o.hideIDs ? inspect::Masked(report) : report, options, o.pdfPath);
  if (written.ok()) return written;
  return said(locales::Format(o.lang, "pdfUnwritten", {{"path", o.pdfPath}, {"error", written.error().Text()}}),
              written.error());
}

// Every failure, in order, as one error; none is success.
base::Status combined(const std::vector<base::Status>& outcomes) {
  std::vector<base::Error> errors;
  std::string text;
  for (const base::Status& outcome : outcomes) {
    if (outcome.ok()) continue;
    text += (text.empty() ? "" : "; ") + outcome.error().Text();
    errors.push_back(outcome.error());
  }
  if (errors.empty()) return base::Ok();
  if (errors.size() == 1) return errors.front();
  return base::Error::WithCauses(text, errors);
}

// The phone, a saved capture, or an inspection in the history, with the
// name of the capture the report is made from (empty for the phone).
base::Result<RecordedCapture> obtain(const InspectOptions& o) {
  if (!o.inspection.empty()) return LoadInspection(o.lang, o.historyLocation, o.inspection);
  if (!o.loadPath.empty()) return RecordedCapture{TRY(load(o)), o.loadPath};
  const auto progress = [&](inspect::Step step) { PrintErr("· " + inspect::StepText(step, o.lang) + "\n"); };
  return RecordedCapture{TRY(CollectLive(o.lang, o.udid, OpeningHooks(o.lang, o.udid), progress)), ""};
}

// -save, and the digest of the capture saved or loaded.
base::Status keepCapture(const InspectOptions& o, inspect::Capture& capture) {
  base::Status kept = base::Ok();
  if (!o.savePath.empty()) {
    base::Result<std::string> saved = save(o, capture);
    if (saved.ok()) capture.Digest = *saved;
    else kept = saved.error();
  }
  // The digest that a PDF made from this capture shows, to compare.
  if (!capture.Digest.empty()) {
    PrintErr(locales::Format(o.lang, "captureDigest", {{"digest", inspect::ShortDigest(capture.Digest)}}) + "\n");
  }
  return kept;
}

// The report on standard output, and -pdf.
std::vector<base::Status> writeReport(const InspectOptions& o, const inspect::Report& report,
                                      const inspect::Capture& capture) {
  std::vector<base::Status> outcomes{print(o, report)};
  if (!o.pdfPath.empty()) outcomes.push_back(writePDF(o, report, capture));
  return outcomes;
}

}  // namespace

inspect::Time reportTime() {
  if (const char* fixed = std::getenv("TARNWICK_TEST_NOW"); fixed && *fixed) {
    return inspect::Time(std::chrono::seconds(std::strtoll(fixed, nullptr, 10)));
  }
  return std::chrono::system_clock::now();
}

base::Result<inspect::Capture> CollectLive(const std::string& lang, const std::string& udid,
                                           const inspect::PairingHooks& hooks, const inspect::Progress& progress) {
  inspect::OpenedDevice opened = TRY(inspect::openDevice(lang, udid, hooks));
  const usbmux::Device dev = opened.device;
  inspect::Opener opener = inspect::Reuse(std::move(opened.client), [dev] { return device::Open(dev); });
  inspect::RawData raw = TRY(inspect::Collect(opener, progress));
  return inspect::Capture{reportTime(), std::move(raw), {}};
}

base::Status ReportInspection(const InspectOptions& o, RecordedCapture& obtained, const InspectionOutputs& outputs) {
  inspect::Capture& capture = obtained.Capture;
  // The capture is kept before the report is made, so that the evidence is
  // kept even when the report cannot be; every failure ends with an error.
  std::vector<base::Status> outcomes{outputs.keepCapture(capture)};
  inspect::Report report = inspect::Analyze(capture.Raw, capture.Time, o.lang, obtained.Name);
  InspectionHistory history(o);
  history.Compare(report, capture.Raw);
  for (base::Status& written : outputs.writeReport(report, capture)) outcomes.push_back(std::move(written));
  // A report from the phone itself (not from a capture or the history) is
  // a new inspection: it is recorded even when its report could not be
  // written. Record leaves the others alone.
  history.Record(report, capture.Raw);
  return combined(outcomes);
}

base::Status cli(const InspectOptions& o) {
  if (!o.savePath.empty()) TRY(checkTarget(o.savePath, o.lang, kCaptureTarget));
  if (!o.pdfPath.empty()) TRY(checkTarget(o.pdfPath, o.lang, kPdfTarget));
  RecordedCapture obtained = TRY(obtain(o));
  const InspectionOutputs outputs{
      [&](inspect::Capture& capture) { return keepCapture(o, capture); },
      [&](const inspect::Report& report, const inspect::Capture& capture) { return writeReport(o, report, capture); },
  };
  return ReportInspection(o, obtained, outputs);
}

}  // namespace cli
