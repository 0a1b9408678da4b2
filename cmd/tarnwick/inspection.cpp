#include "inspection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "device/device.h"
#include "inspect/checks/analysis.h"
#include "inspect/capture/capture.h"
#include "inspect/collect/collect.h"
#include "inspect/collect/open_device.h"
#include "inspect/collect/step.h"
#include "locales/format.h"
#include "opening.h"
#include "output.h"

namespace cli {
namespace {

// An error whose text is a catalogue message and whose cause stays testable.
base::Error said(const std::string& text, const base::Error& cause) { return base::Error::WithCauses(text, {cause}); }

base::Result<inspect::Capture> collectLive(const InspectOptions& o) {
  inspect::OpenedDevice opened = TRY(OpenWanted(o.lang, o.udid));
  const usbmux::Device dev = opened.device;
  inspect::Opener opener = inspect::Reuse(std::move(opened.client), [dev] { return device::Open(dev); });
  const auto progress = [&](inspect::Step step) { PrintErr("· " + inspect::StepText(step, o.lang) + "\n"); };
  inspect::RawData raw = TRY(inspect::Collect(opener, progress));
  return inspect::Capture{reportTime(), std::move(raw)};
}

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

base::Status save(const InspectOptions& o, const inspect::Capture& capture) {
  base::Status saved = inspect::SaveCapture(o.savePath, capture.Raw, capture.Time);
  if (saved.ok()) return saved;
  return said(locales::Format(o.lang, "captureUnwritten", {{"path", o.savePath}, {"error", saved.error().Text()}}),
              saved.error());
}

// Whether -save can write its file, asked before the phone is read for
// half a minute: the folder exists, is a folder and may be written to, and
// the path is not a folder itself. The writing is the capture writer's.
base::Status checkSaveTarget(const InspectOptions& o) {
  const std::string& path = o.savePath;
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const auto refuse = [&](const char* key) {
    return base::Error(locales::Format(o.lang, key, {{"path", path}, {"folder", folder}}));
  };
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return refuse("capturePathIsFolder");
  if (::stat(folder.c_str(), &st) != 0) return refuse(errno == ENOTDIR ? "captureFolderNotFolder" : "captureFolderMissing");
  if (!S_ISDIR(st.st_mode)) return refuse("captureFolderNotFolder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse("captureFolderReadOnly");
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

}  // namespace

inspect::Time reportTime() {
  if (const char* fixed = std::getenv("TARNWICK_TEST_NOW"); fixed && *fixed) {
    return inspect::Time(std::chrono::seconds(std::strtoll(fixed, nullptr, 10)));
  }
  return std::chrono::system_clock::now();
}

base::Status cli(const InspectOptions& o) {
  if (!o.savePath.empty()) TRY(checkSaveTarget(o));
  const inspect::Capture capture = TRY(o.loadPath.empty() ? collectLive(o) : load(o));
  // The capture is written before the report, so that the evidence is kept
  // even when the report cannot be; either failure ends with an error.
  const base::Status saved = o.savePath.empty() ? base::Ok() : save(o, capture);
  const inspect::Report report = inspect::Analyze(capture.Raw, capture.Time, o.lang, o.loadPath);
  const base::Status printed = print(o, report);
  if (!printed.ok() && !saved.ok()) {
    return base::Error::WithCauses(saved.error().Text() + "; " + printed.error().Text(),
                                   {saved.error(), printed.error()});
  }
  return printed.ok() ? saved : printed;
}

}  // namespace cli
