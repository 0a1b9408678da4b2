// The window's engine against the device simulator, for QtTest: a
// simulator on a fresh Unix socket (USBMUXD_SOCKET_ADDRESS points at it), an
// App following it, and ways to wait for and record what devices go
// through. Each test function gets a fresh simulator and App (Begin/End
// from init/cleanup).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/app.h"
#include "gui/device/device_state.h"
#include "profile.h"
#include "simulator.h"

namespace gui::testing {

// Short waits between attempts: the tests wait for outcomes, not for the
// clock. Tests of the waits themselves set their own.
Timings FastTimings();

// A shipped phone by folder name; an empty profile (and a warning) when it
// does not load.
devicesim::Profile Phone(const std::string& name);
std::string UdidOf(const devicesim::Profile& phone);
// Makes phone answer every pairing request with state ("Pending",
// "Locked", "Denied"), times times (0: always).
void SetPairing(devicesim::Profile& phone, const std::string& state, int times);

// Sets a value of the phone's root lockdown domain.
void SetRootValue(devicesim::Profile& phone, const std::string& key, plistx::Value value);

// Keeps the window's settings of this test program apart from those of the
// others that run beside it (Harness::Begin does it).
void UseSettingsOfThisProgram();

// Runs the event loop until done() holds; false after a minute (a hang
// guard, not a measure of speed).
bool WaitFor(const std::function<bool()>& done);

// What one device went through: each distinct (phase, step) in order, and
// the step lines alone.
class Recorder : public QObject {
 public:
  Recorder() = default;
  explicit Recorder(DeviceState* device) { Follow(device); }
  // Starts recording device (once).
  void Follow(DeviceState* device);
  struct Entry {
    int phase;
    QString step;
  };
  const std::vector<Entry>& Entries() const { return m_entries; }
  std::vector<int> Phases() const;
  std::vector<QString> Steps() const;
  bool Saw(int phase) const;

 private:
  void take();
  DeviceState* m_device = nullptr;
  std::vector<Entry> m_entries;
};

class Harness {
 public:
  Harness() = default;
  ~Harness();

  // Starts the simulator and an App in lang with timings, following it.
  // The App records into a history file in the test's own folder
  // (XDG_DATA_HOME), or at historyDB when that is set, with recording on.
  // False (with a warning) when the simulator does not start.
  bool Begin(const std::string& lang = "en", Timings timings = FastTimings());
  // Ends the App, stops the simulator, and waits until every background
  // task is over, so that none reaches into the next test. False when a
  // task does not end.
  bool End();

  App& app() { return *m_app; }
  devicesim::Simulator& sim() { return *m_sim; }
  const std::string& Dir() const { return m_dir; }
  // Where the next Begin's App records, as TARNWICK_HISTORY_DB; empty for
  // the default file under the test's folder. Begin forgets it.
  std::string historyDB;
  // Gives up the App now (as quitting does) without waiting for anything.
  void DropApp() { m_app.reset(); }

  // Attaches phone; returns its UDID ("" after a failure).
  std::string Attach(devicesim::Profile phone);
  // The listed device with udid, or null.
  DeviceState* Device(const std::string& udid) const;
  // Records the device with udid from the moment it is listed (call
  // before attaching it).
  const Recorder& RecordFromAttach(const std::string& udid);
  // Waits until the device with udid is listed and in phase.
  DeviceState* WaitPhase(const std::string& udid, int phase);

 private:
  std::unique_ptr<devicesim::Simulator> m_sim;
  std::string m_dir;
  std::unique_ptr<App> m_app;
  std::map<std::string, std::unique_ptr<Recorder>> m_recorders;
};

}  // namespace gui::testing
