#include "gui_fixture.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "gui/app/main_window.h"
#include "gui/common/tasks.h"
#include "gui/history/recording_setting.h"

namespace gui::testing {

using namespace std::chrono_literals;

Timings FastTimings() { return Timings{100ms, 100ms, 100ms}; }

devicesim::Profile Phone(const std::string& name) {
  auto profile = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/" + name);
  if (!profile.ok()) {
    qWarning("%s: %s", name.c_str(), profile.error().Text().c_str());
    return {};
  }
  return std::move(*profile);
}

std::string UdidOf(const devicesim::Profile& phone) {
  return plistx::String(plistx::Path(phone.dict, {"Lockdown", "Root", "UniqueDeviceID"})).value_or("");
}

void SetPairing(devicesim::Profile& phone, const std::string& state, int times) {
  phone.dict["Pairing"] = plistx::Dictionary{{"State", state}, {"Times", int64_t(times)}};
}

void SetRootValue(devicesim::Profile& phone, const std::string& key, plistx::Value value) {
  plistx::Value& lockdown = phone.dict["Lockdown"];
  if (!lockdown.IsDict()) lockdown = plistx::Dictionary{};
  plistx::Value& root = (*lockdown.AsDict())["Root"];
  if (!root.IsDict()) root = plistx::Dictionary{};
  (*root.AsDict())[key] = std::move(value);
}

bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

void Recorder::Follow(DeviceState* device) {
  if (m_device) return;
  m_device = device;
  take();
  connect(device, &DeviceState::changed, this, &Recorder::take);
}

void Recorder::take() {
  Entry entry{m_device->phase(), m_device->step()};
  if (!m_entries.empty() && m_entries.back().phase == entry.phase && m_entries.back().step == entry.step) return;
  m_entries.push_back(entry);
}

std::vector<int> Recorder::Phases() const {
  std::vector<int> phases;
  for (const Entry& e : m_entries) {
    if (phases.empty() || phases.back() != e.phase) phases.push_back(e.phase);
  }
  return phases;
}

std::vector<QString> Recorder::Steps() const {
  std::vector<QString> steps;
  for (const Entry& e : m_entries) {
    if (!e.step.isEmpty() && (steps.empty() || steps.back() != e.step)) steps.push_back(e.step);
  }
  return steps;
}

bool Recorder::Saw(int phase) const {
  for (const Entry& e : m_entries) {
    if (e.phase == phase) return true;
  }
  return false;
}

Harness::~Harness() { End(); }

// The test programs run side by side, and each saves the window's settings
// (recording on at every Begin): in the one settings file of test mode, one
// program's save changed what another had just saved and read back. Each
// program keeps them in a folder of its own, for as long as it runs.
void UseSettingsOfThisProgram() {
  static QTemporaryDir folder;  // removed when the program ends
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}

bool Harness::Begin(const std::string& lang, Timings timings) {
  char tmpl[] = "/tmp/gui-sim-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return false;
  m_dir = tmpl;
  m_sim = std::make_unique<devicesim::Simulator>();
  auto started = m_sim->Start("unix:" + m_dir + "/usbmuxd.sock");
  if (!started.ok()) {
    qWarning("simulator: %s", started.error().Text().c_str());
    return false;
  }
  setenv("USBMUXD_SOCKET_ADDRESS", m_sim->Address().c_str(), 1);
  setenv("XDG_DATA_HOME", m_dir.c_str(), 1);  // the host identity stays out of the user's home
  QStandardPaths::setTestModeEnabled(true);  // the window's settings stay out of the user's
  UseSettingsOfThisProgram();
  SetProgramIdentity();
  // Inspections are recorded in the test's folder, never in the user's history.
  setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
  if (historyDB.empty()) {
    unsetenv("TARNWICK_HISTORY_DB");
  } else {
    setenv("TARNWICK_HISTORY_DB", historyDB.c_str(), 1);
  }
  historyDB.clear();
  SaveRecording(true);
  m_app = std::make_unique<App>(lang, timings);
  m_app->Start();
  return true;
}

bool Harness::End() {
  if (m_dir.empty()) return true;
  m_recorders.clear();
  m_app.reset();
  m_sim->Stop();
  const bool ended = WaitForTasks(std::chrono::steady_clock::now() + 60s);
  // Calls the tasks posted before they ended are dropped with their target.
  QCoreApplication::processEvents();
  std::filesystem::remove_all(m_dir);
  m_dir.clear();
  return ended;
}

std::string Harness::Attach(devicesim::Profile phone) {
  const std::string udid = UdidOf(phone);
  auto id = m_sim->Attach(std::move(phone));
  if (!id.ok()) {
    qWarning("attach: %s", id.error().Text().c_str());
    return "";
  }
  return udid;
}

DeviceState* Harness::Device(const std::string& udid) const {
  if (!m_app) return nullptr;
  for (DeviceState* d : m_app->Devices()) {
    if (d->Dev().UDID == udid) return d;
  }
  return nullptr;
}

const Recorder& Harness::RecordFromAttach(const std::string& udid) {
  auto& slot = m_recorders[udid];
  slot = std::make_unique<Recorder>();
  Recorder* recorder = slot.get();
  // Rows are inserted before the device's first task starts.
  QObject::connect(m_app->devices(), &QAbstractItemModel::rowsInserted, recorder, [this, udid, recorder] {
    if (DeviceState* d = Device(udid)) recorder->Follow(d);
  });
  return *recorder;
}

DeviceState* Harness::WaitPhase(const std::string& udid, int phase) {
  WaitFor([&] { return Device(udid) && Device(udid)->phase() == phase; });
  DeviceState* d = Device(udid);
  return d && d->phase() == phase ? d : nullptr;
}

}  // namespace gui::testing
