/*
 * Runs one listed device on the interface thread. Start and Inspect each replace the device's
 * single task and hand a TaskLink to a background job, whose posted results (SetBasic, Progress,
 * Failed, InfoRead, Inspected) update the fields and the phase. InfoRead and Inspected store raw
 * data and call rebuild, which runs BuildForScreens in the background and comes back through
 * Built; Built swaps in the overview, the report and their screen objects, then applies
 * m_afterBuild. Report and overview objects are parented to the device; adopt, retire, keep and
 * letGo delete a replaced one only once no screen counted for it remains.
 */
#include "gui/device/device_state.h"

#include <QPointer>

#include <algorithm>

#include "gui/device/device_build.h"
#include "gui/device/device_tasks.h"
#include "gui/overview/overview_object.h"
#include "gui/report/report_object.h"
#include "gui/device/task_link.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/error_text.h"
#include "inspect/checks/identity.h"
#include "inspect/checks/view.h"
#include "locales/format.h"
#include "lockdown/errors.h"

namespace gui {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Maps a report verdict to the sidebar's colour token; any status not listed falls back to
// "muted".
const char* verdictColor(inspect::Status status) {
  switch (status) {
    case inspect::Status::Pass: return "success";
    case inspect::Status::Info: return "info";
    case inspect::Status::Warn: return "warning";
    case inspect::Status::Fail: return "danger";
    default: return "muted";
  }
}

}  // namespace

DeviceState::DeviceState(const usbmux::Device& dev, std::string lang, Context context, QObject* parent)
    : QObject(parent), m_dev(dev), m_links{dev}, m_lang(std::move(lang)), m_context(std::move(context)) {}

DeviceState::~DeviceState() {
  Cancel();
  m_build.request_stop();
}

QString DeviceState::udid() const { return qs(m_dev.UDID); }

QString DeviceState::connectionType() const { return qs(m_dev.ConnectionType); }

QString DeviceState::title() const {
  return qs(m_basic.DeviceName.empty() ? locales::Format(m_lang, "deviceFallbackName") : m_basic.DeviceName);
}

// Chooses in order: the disconnected text when unplugged, the overview's marketing name and
// capacity once an overview exists, else the model looked up from ProductType, or ProductType
// itself when the lookup gives no name.
QString DeviceState::subtitle() const {
  if (!m_connected) return qs(locales::Format(m_lang, "deviceDisconnected"));
  if (m_overview) {
    return qs(inspect::JoinNonEmpty({m_overview->Summary.Marketing, m_overview->Summary.Capacity}, " · "));
  }
  auto [model, known] = inspect::LookupModel(m_basic.ProductType, m_lang);
  return qs(model.Name.empty() ? m_basic.ProductType : model.Name);
}

QString DeviceState::step() const { return qs(m_step.Text(m_lang)); }

QString DeviceState::errorText() const { return m_err ? qs(inspect::ErrorText(m_lang, *m_err)) : QString(); }

QObject* DeviceState::reportObject() const { return m_reportObject; }

QObject* DeviceState::overviewObject() const { return m_overviewObject; }

// Being unplugged wins over every phase. Overview and Report take the verdict's colour once a
// report exists and "accent" before it; Connecting and Inspecting fall to "info".
QString DeviceState::statusColor() const {
  if (!m_connected) return "muted";
  switch (m_phase) {
    case Pairing: return "warning";
    case Error: return "danger";
    case Overview:
    case Report: return m_report ? verdictColor(m_report->Verdict().second) : "accent";
    default: return "info";
  }
}

void DeviceState::inspect() {
  if (m_connected) Inspect();
}

// With the quick read in hand only the inspection runs again; without it the whole connection
// starts over and everything read is dropped.
void DeviceState::retry() {
  if (!m_connected) return;
  if (m_info) {
    Inspect();
  } else {
    Start();
  }
}

// An Error goes through canRetry; Connecting, Pairing and Inspecting ignore the key.
void DeviceState::inspectOrRetry() {
  if (m_phase == Error) {
    if (canRetry()) retry();
  } else if (m_phase == Overview || m_phase == Report) {
    inspect();
  }
}

void DeviceState::showOverview() {
  // Needs the quick read or an inspection to show; the step line is cleared.
  if (m_phase == Overview || (!m_info && !m_raw)) return;
  setPhase(Overview, StepLine());
}

void DeviceState::showReport() {
  if (m_phase == Report || !m_report) return;
  setPhase(Report, StepLine());
}

// The old token is stopped before the source is replaced, so the previous task sees its stop
// checks fire and only the newest TaskLink carries a live token.
TaskLink DeviceState::newTask() {
  m_task.request_stop();
  m_task = std::stop_source();
  return TaskLink(m_context.poster, m_task.get_token(), this);
}

// The task gets a copy of m_dev, so AddLink or RemoveLink changing m_dev later does not reach the
// running connection.
void DeviceState::Start() {
  m_build.request_stop();
  m_info.reset();
  m_overview.reset();
  m_raw.reset();
  m_report.reset();
  m_recorded.reset();
  m_previous.reset();
  m_recordPending = false;
  // The casts are needed because nullptr alone cannot deduce adopt's T.
  adopt(m_reportObject, static_cast<ReportObject*>(nullptr));
  adopt(m_overviewObject, static_cast<OverviewObject*>(nullptr));
  m_err.reset();
  TaskLink link = newTask();
  StartTask([link, dev = m_dev, timings = m_context.timings] { ConnectTask(link, dev, timings); });
  setPhase(Connecting, StepLine::Message("stepConnecting"));
}

// A fresh flag for each inspection, so a flag set during an earlier, cancelled inspection cannot
// cut this one short.
void DeviceState::Inspect() {
  m_err.reset();
  TaskLink link = newTask();
  m_unplugged = std::make_shared<std::atomic<bool>>(false);
  StartTask([link, dev = m_dev, unplugged = m_unplugged] { InspectTask(link, dev, unplugged); });
  setPhase(Inspecting, StepLine::Message("stepInspecting"));
}

void DeviceState::Cancel() { m_task.request_stop(); }

void DeviceState::SetLanguage(const std::string& lang) {
  if (lang == m_lang) return;
  m_lang = lang;
  // Its texts and screens are made anew a turn later: a language switch
  // then reaches twenty phones over several turns of the event loop, not
  // in the one that changes the window's own words.
  if (m_languageFollows) return;
  m_languageFollows = true;
  // The QPointer skips the call if the device was deleted before it runs; the flag folds several
  // switches into one rebuild in the latest m_lang.
  m_context.poster->Post([self = QPointer<DeviceState>(this)] {
    if (!self) return;
    self->m_languageFollows = false;
    self->rebuild();
    emit self->changed();
  });
}

bool DeviceState::canRetry() const {
  return m_connected && !(m_err && base::Is(*m_err, lockdown::ErrUserDenied));
}

bool DeviceState::KeptWhenUnplugged() const { return m_raw != nullptr || m_phase == Inspecting; }

// During an inspection the shared flag is set instead of cancelling, so the task ends with what it
// read; a connecting or pairing task is stopped.
void DeviceState::Unplugged() {
  m_links.clear();
  m_connected = false;
  if (m_phase == Inspecting && m_unplugged) {
    m_unplugged->store(true);
  } else {
    Cancel();
  }
  emit changed();
}

void DeviceState::Replugged(const usbmux::Device& dev) {
  m_links = {dev};
  m_dev = dev;
  m_connected = true;
  // Without an inspection's raw data the device connects from scratch.
  if (!m_raw) return Start();
  // The report stays; an inspection cut short by the unplugging is not
  // waited for, and the last report shows again.
  if (m_phase == Inspecting) {
    Cancel();
    setPhase(Report, StepLine());
    return;
  }
  emit changed();
}

void DeviceState::SetNew(bool isNew) {
  if (isNew == m_new) return;
  m_new = isNew;
  emit changed();
}

bool DeviceState::HasLink(int64_t deviceID) const {
  return std::any_of(m_links.begin(), m_links.end(), [&](const usbmux::Device& d) { return d.DeviceID == deviceID; });
}

void DeviceState::AddLink(const usbmux::Device& dev) {
  // A connection already listed is ignored.
  if (HasLink(dev.DeviceID)) return;
  m_links.push_back(dev);
  // The cable is preferred; the running task keeps the connection it began with.
  if (m_dev.ConnectionType != "USB" && dev.ConnectionType == "USB") {
    m_dev = dev;
    emit changed();
  }
}

// Example: links USB id 3 and network id 7 with m_dev id 3; RemoveLink(3) leaves id 7, which
// becomes m_dev. When the list empties, m_dev stays and no change is emitted.
bool DeviceState::RemoveLink(int64_t deviceID) {
  std::erase_if(m_links, [&](const usbmux::Device& d) { return d.DeviceID == deviceID; });
  if (m_links.empty()) return false;
  if (m_dev.DeviceID == deviceID) {
    auto usb = std::find_if(m_links.begin(), m_links.end(), [](const usbmux::Device& d) { return d.ConnectionType == "USB"; });
    m_dev = usb != m_links.end() ? *usb : m_links.front();
    emit changed();
  }
  return true;
}

void DeviceState::SetBasic(const lockdown::Basic& basic) {
  // A name taken from a summary is newer than the one read without a session.
  const std::string name = m_basic.DeviceName;
  m_basic = basic;
  if ((m_overview || m_report) && !name.empty()) m_basic.DeviceName = name;
  emit changed();
}

void DeviceState::AwaitTrust(const StepLine& prompt) { setPhase(Pairing, prompt); }

void DeviceState::ReadingInfo() { setPhase(Connecting, StepLine::Message("stepDeviceInfo")); }

void DeviceState::Progress(const StepLine& line) {
  m_step = line;
  emit changed();
}

void DeviceState::Failed(const base::Error& err) {
  m_err = err;
  setPhase(Error, StepLine());
}

// Clearing the language forces rebuild to remake the overview even in the same language;
// m_afterBuild is set after any setPhase, which would clear it.
void DeviceState::InfoRead(std::shared_ptr<const inspect::RawData> raw, inspect::Time at) {
  m_info = std::move(raw);
  m_infoTime = at;
  m_overviewLang.clear();  // the overview shown so far is of older data
  m_afterBuild = Overview;
  rebuild();
}

// Both languages are cleared so both screens are rebuilt; the history pair describes the older
// inspection, and m_recordPending makes Built record the first report.
void DeviceState::Inspected(std::shared_ptr<const inspect::RawData> raw, inspect::Time at) {
  m_raw = std::move(raw);
  m_time = at;
  m_overviewLang.clear();
  m_reportLang.clear();
  m_recorded.reset();
  m_previous.reset();
  m_recordPending = true;
  m_afterBuild = Report;
  rebuild();
}

// An explicit phase change drops a waiting phase, so a build arriving later updates the screens
// without moving the phase back.
void DeviceState::setPhase(Phase phase, StepLine step) {
  m_afterBuild.reset();
  m_phase = phase;
  m_step = std::move(step);
  emit changed();
}

bool DeviceState::UpToDate() const {
  // Example: only m_info read, overview built in "en", m_lang "de": overview is false, so not up
  // to date.
  const bool overview = !(m_raw || m_info) || (m_overview && m_overviewLang == m_lang);
  const bool report = !m_raw || (m_report && m_reportLang == m_lang);
  return overview && report && !m_afterBuild;
}

void DeviceState::rebuild() {
  // An inspection's raw data is preferred over the quick read. Example: after a switch from "en"
  // to "de" with both screens in "en", both are rebuilt; after InfoRead alone, only the overview.
  const auto& source = m_raw ? m_raw : m_info;
  const inspect::Time at = m_raw ? m_time : m_infoTime;
  const bool overview = source && (!m_overview || m_overviewLang != m_lang);
  const bool report = m_raw && (!m_report || m_reportLang != m_lang);
  m_build.request_stop();
  // With nothing to build, the waiting phase is applied at once.
  if (!overview && !report) {
    if (m_afterBuild) setPhase(*m_afterBuild, StepLine());
    return;
  }
  m_build = std::stop_source();
  TaskLink link(m_context.poster, m_build.get_token(), this);
  BuildOrder order{.lang = m_lang,
                   .source = overview ? source : nullptr,
                   .sourceTime = at,
                   .raw = report ? m_raw : nullptr,
                   .rawTime = m_time,
                   .currentOverview = m_overview,
                   .currentReport = m_report,
                   .home = thread(),
                   .recorded = m_recorded,
                   .previous = m_previous};
  // The move-only build result travels in a shared_ptr so the posted lambda can be copied.
  StartTask([link, order = std::move(order)] {
    auto built = std::make_shared<DeviceBuild>(BuildForScreens(order));
    link.Post([built](DeviceState& d) { d.Built(std::move(*built)); });
  });
}

// The report's name is taken after the overview's, so it wins when both arrive. History is
// recorded once per inspection, for its first report only.
void DeviceState::Built(DeviceBuild built) {
  const bool reportMade = built.report != nullptr;
  if (built.overview) {
    m_overview = std::move(built.overview);
    m_overviewLang = built.lang;
    takeName(m_overview->Summary.DeviceName);
  }
  if (built.report) {
    m_report = std::move(built.report);
    m_reportLang = built.lang;
    takeName(m_report->Summary.DeviceName);
  }
  // Only objects that were built replace the current ones; an overview-only build leaves the
  // report object.
  if (built.reportObject) adopt(m_reportObject, built.reportObject.release());
  if (built.overviewObject) adopt(m_overviewObject, built.overviewObject.release());
  if (reportMade && m_recordPending) {
    m_recordPending = false;
    recordInHistory();
  }
  if (m_afterBuild) {
    setPhase(*m_afterBuild, StepLine());
  } else {
    emit changed();
  }
}

template <typename T>
void DeviceState::adopt(T*& slot, T* made) {
  // The old object is retired before the slot changes; parenting ties the new one to the device's
  // lifetime.
  retire(slot);
  slot = made;
  if (slot) slot->setParent(this);
}

void DeviceState::keep(QObject* object) {
  // Counts screens per object; each keep needs its own letGo.
  if (object) ++m_kept[object];
}

// Unknown objects are ignored. At zero the object is deleted only if already replaced; current
// objects stay owned by their slots.
void DeviceState::letGo(QObject* object) {
  auto kept = m_kept.find(object);
  if (kept == m_kept.end()) return;
  if (--kept->second > 0) return;
  m_kept.erase(kept);
  if (object != m_reportObject && object != m_overviewObject) object->deleteLater();
}

void DeviceState::retire(QObject* replaced) {
  // A kept object survives here until letGo brings its count to zero.
  if (replaced && !m_kept.contains(replaced)) replaced->deleteLater();
}

void DeviceState::takeName(const std::string& name) {
  // Empty names are ignored, so an earlier name or the fallback stays.
  if (!name.empty()) m_basic.DeviceName = name;
}

}  // namespace gui
