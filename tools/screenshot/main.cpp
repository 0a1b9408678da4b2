// tarnwick-screenshot: opens the window offscreen against the device
// simulator, waits until the current device shows the wanted state and
// saves the window as PNG, once per language.
//
//   tarnwick-screenshot --out /tmp/pairing-{lang}.png --lang en,de,zh-Hans
//                       --profile untrusted-iphone13 --pairing Pending --state pairing
//   tarnwick-screenshot --out /tmp/report.png --profile clean-iphone15 --state report
//   tarnwick-screenshot --out /tmp/nomux.png --no-usbmuxd --state empty
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/app/app.h"
#include "gui/app/main_window.h"
#include "gui/common/tasks.h"
#include "history/front_end.h"
#include "history/store.h"
#include "profile.h"
#include "simulator.h"

namespace {

// Printed to stderr, with exit code 2, whenever parse rejects the command line.
constexpr const char* kUsage =
    "usage: tarnwick-screenshot --out FILE.png [--lang en,de,zh-Hans] [--profile NAME|DIR]... [--select N]\n"
    "                           [--state empty|connecting|pairing|overview|inspecting|report|error]\n"
    "                           [--pairing Pending|Locked|Denied] [--delay MS] [--no-usbmuxd] [--hide-ids]\n"
    "                           [--size WIDTHxHEIGHT] [--settle MS] [--dialog details|battery|storage|icloud|history]\n"
    "                           [--then-overview] [--unplug] [--export-as NAME]\n"
    "                           [--history-db LOCATION] [--seed-history N] [--swap KIT]\n"
    "  --out      where to save; {lang} in it is replaced by each language\n"
    "  --profile  a shipped phone by name, or a profile folder; repeatable (attached in order)\n"
    "  --select   which listed phone is shown (0 = the first)\n"
    "  --state    what the shown phone must reach first (report and inspecting run an inspection)\n"
    "  --pairing  how every phone answers a pairing request (always, never accepting)\n"
    "  --delay    milliseconds before every reply of every phone\n"
    "  --no-usbmuxd  no daemon at all: the sidebar's notice\n"
    "  --hide-ids    serial numbers and other identifiers hidden on the report screen\n"
    "  --dialog   opens one of the overview's dialogs once the state is reached\n"
    "  --then-overview  shows the overview once the state is reached (an inspected phone's, after report)\n"
    "  --unplug   unplugs the shown phone once the state is reached (a kept report shows disconnected)\n"
    "  --export-as  opens the report's export dialog and types NAME into it\n"
    "  --history-db  where the window records (as TARNWICK_HISTORY_DB); default: a file in a scratch folder\n"
    "  --seed-history  records N earlier inspections of the shown phone before the dialog opens, months\n"
    "                  apart, its battery healthier and with fewer cycles the further back\n"
    "  --swap     once the report shows, fits the replacement part KIT from the phone's profile (a repair\n"
    "             between a sale and a return) and inspects again; repeatable\n";

// Defaults when an option is absent: English only, no phones, state "empty", a 1180x780 window and
// 600 ms of settling before each grab.
struct Options {
  std::string out;
  std::vector<std::string> langs{"en"};
  std::vector<std::string> profiles;
  int select = 0;
  std::string state = "empty";
  std::string pairing;
  int delay = 0;
  bool noUsbmuxd = false;
  bool hideIDs = false;
  int width = 1180;
  int height = 780;
  int settle = 600;
  std::string dialog;
  bool thenOverview = false;
  bool unplug = false;
  std::string exportAs;
  std::string historyDB;
  int seedHistory = 0;
  std::vector<std::string> swaps;
};

// Splits on every comma and keeps empty pieces: "en,de" gives {"en","de"}, "en," gives {"en",""},
// and an empty string gives one empty item.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    items.push_back(list.substr(start, comma - start));
  }
  items.push_back(list.substr(start));
  return items;
}

// The four bare switches are matched first, and every other argument takes the next one as its
// value. A value-taking option at the very end, an unknown option or a missing --out makes the
// whole parse fail. Numeric values go through atoi, so a non-number quietly becomes 0.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-usbmuxd") {
      o.noUsbmuxd = true;
      continue;
    }
    if (arg == "--then-overview") {
      o.thenOverview = true;
      continue;
    }
    if (arg == "--hide-ids") {
      o.hideIDs = true;
      continue;
    }
    if (arg == "--unplug") {
      o.unplug = true;
      continue;
    }
    // The option needs a value, but nothing follows it.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--out") {
      o.out = value;
    } else if (arg == "--lang") {
      o.langs = split(value);
    } else if (arg == "--profile") {
      o.profiles.push_back(value);
    } else if (arg == "--select") {
      o.select = std::atoi(value.c_str());
    } else if (arg == "--state") {
      o.state = value;
    } else if (arg == "--pairing") {
      o.pairing = value;
    } else if (arg == "--delay") {
      o.delay = std::atoi(value.c_str());
    } else if (arg == "--size") {
      // Both numbers must be present and joined by "x", as in 1280x800. Otherwise parsing fails,
      // though a width already read stays stored.
      if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
    } else if (arg == "--settle") {
      o.settle = std::atoi(value.c_str());
    } else if (arg == "--dialog") {
      o.dialog = value;
    } else if (arg == "--export-as") {
      o.exportAs = value;
    } else if (arg == "--history-db") {
      o.historyDB = value;
    } else if (arg == "--swap") {
      o.swaps.push_back(value);
    } else if (arg == "--seed-history") {
      o.seedHistory = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  return !o.out.empty();
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int millis) {
  // done() is checked before the deadline, so a condition already true succeeds even with zero
  // milliseconds.
  QDeadlineTimer deadline(millis);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Each pass handles events for at most 20 ms and then sleeps 5 ms, so the loop never spins
    // hard while it waits.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // As the program's own event loop does, delete what was let go of.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(5);
  }
  return true;
}

void settle(int millis) {
  // The condition is never met, so this keeps the event loop running for the full time and
  // discards the result.
  waitFor([] { return false; }, millis);
}

base::Result<devicesim::Profile> loadPhone(const std::string& nameOrDir, const Options& o) {
  // Anything that is not an existing directory is taken as the name of a shipped profile, so
  // "clean-iphone15" becomes ShippedProfilesDir()/clean-iphone15.
  const std::string dir = std::filesystem::is_directory(nameOrDir)
                              ? nameOrDir
                              : devicesim::ShippedProfilesDir() + "/" + nameOrDir;
  devicesim::Profile phone = TRY(devicesim::LoadProfile(dir));
  if (!o.pairing.empty()) {
    // Replaces any Pairing entry in the profile, so every attached phone answers pairing with the
    // same state and a count of zero.
    plistx::Value& slot = phone.dict["Pairing"];
    slot = plistx::Dictionary{{"State", o.pairing}, {"Times", int64_t(0)}};
  }
  if (o.delay > 0) phone.faults.delayMillis = o.delay;
  return phone;
}

// Maps the --state words to phases. "empty" has no entry because reachState handles it before the
// lookup.
const std::map<std::string, gui::DeviceState::Phase> kPhases = {
    {"connecting", gui::DeviceState::Connecting}, {"pairing", gui::DeviceState::Pairing},
    {"overview", gui::DeviceState::Overview},     {"inspecting", gui::DeviceState::Inspecting},
    {"report", gui::DeviceState::Report},         {"error", gui::DeviceState::Error},
};

// Waits until the shown phone is in the wanted phase (running an inspection
// on the way to the report and inspecting states).
bool reachState(gui::App& app, const Options& o) {
  if (o.state == "empty") return true;
  auto wanted = kPhases.find(o.state);
  if (wanted == kPhases.end()) {
    std::fprintf(stderr, "tarnwick-screenshot: unknown state %s\n", o.state.c_str());
    return false;
  }
  // Two minutes for each of the waits below.
  constexpr int kWait = 120000;
  // -1 stands for "no phone shown", so the waits keep going until a phone is current.
  const auto phase = [&] { return app.current() ? app.current()->phase() : -1; };
  const bool inspects = wanted->second == gui::DeviceState::Report || wanted->second == gui::DeviceState::Inspecting;
  // An inspection is started only once the phone has reached Overview. Report and Inspecting are
  // reached through it.
  if (inspects) {
    if (!waitFor([&] { return phase() == gui::DeviceState::Overview; }, kWait)) return false;
    app.current()->inspect();
  }
  return waitFor([&] { return phase() == wanted->second; }, kWait);
}

// Maps each --dialog name to the App setter that opens that dialog, called through a
// member-function pointer.
const std::map<std::string, void (gui::App::*)(bool)> kDialogs = {
    {"details", &gui::App::setDetailsOpen},
    {"battery", &gui::App::setBatteryOpen},
    {"storage", &gui::App::setStorageOpen},
    {"icloud", &gui::App::setIcloudOpen},
    {"history", &gui::App::setHistoryOpen},
};

// Turns on the switch of the named dialog (none for an empty name); false for an unknown name.
bool openDialog(gui::App& app, const std::string& name) {
  if (name.empty()) return true;
  auto dialog = kDialogs.find(name);
  if (dialog == kDialogs.end()) return false;
  (app.*(dialog->second))(true);
  return true;
}

// The shown item named name, or null.
QQuickItem* shownNamed(QQuickItem* item, const QString& name) {
  // A hidden item is skipped along with its whole subtree, so a named child under it is never
  // found. The search is depth-first and returns the first match.
  if (!item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = shownNamed(child, name)) return found;
  }
  return nullptr;
}

// Clicks the report's export button and types name into the save dialog.
bool typeExportName(QQuickWindow& window, const std::string& name) {
  // The wait's result is ignored, because the lookup below repeats and its null check covers the
  // timeout.
  waitFor([&] { return shownNamed(window.contentItem(), "exportButton") != nullptr; }, 10000);
  QQuickItem* button = shownNamed(window.contentItem(), "exportButton");
  if (button == nullptr) return false;
  // Sends the button's clicked signal through the meta-object system, as a click would.
  QMetaObject::invokeMethod(button, "clicked");
  QQuickItem* field = nullptr;
  // The condition stores the item it finds in field, so the wait leaves the found text field
  // behind.
  waitFor([&] { return (field = shownNamed(window.contentItem(), "fileNameTextField")) != nullptr; }, 10000);
  if (field == nullptr) return false;
  field->setProperty("text", QString::fromStdString(name));
  return true;
}

// Records count earlier inspections of the shown phone, made from its
// report: one every five weeks back from it, at other desks, the battery a
// little healthier and with fewer cycles each time further back.
bool seedHistory(gui::App& app, int count) {
  // A count of zero or less succeeds even when no phone or report is shown.
  gui::DeviceState* shown = app.current();
  if (count <= 0) return true;
  if (shown == nullptr || !shown->ReportData() || !shown->Raw()) return false;
  const inspect::Report& report = *shown->ReportData();
  auto live = history::RecordHere(report, *shown->Raw());
  auto store = history::Store::Open(app.recording()->Location());
  if (!live.ok() || !store.ok()) return false;
  // When the report has no battery health or cycle count, 85 and 400 are used instead.
  const double health = live->Battery.Health.value_or(85);
  const int64_t cycles = live->Battery.Cycles.value_or(400);
  const char* stations[] = {"front-desk", "repair-bench", "front-desk"};
  for (int i = 1; i <= count; ++i) {
    history::Inspection earlier = *live;
    // Each step goes 35 days further back, plus a minute offset that repeats every four steps. For
    // i = 2 that is 70 days earlier plus 82 minutes.
    earlier.Time = report.Time - std::chrono::hours(24 * 35 * i) + std::chrono::minutes(41 * (i % 4));
    // i % 3 picks the desk: i = 1 gives repair-bench, and i = 2 and i = 3 give front-desk.
    earlier.Station = stations[i % 3];
    // Health rises 2.2 per step, is rounded and is capped at 100. From 85, step 1 gives 87 and
    // step 2 gives 89.
    earlier.Battery.Health = std::min(100.0, std::round(health + 2.2 * i));
    // Cycles fall evenly toward a fraction of today's count. With 400 cycles and count 3, the
    // steps give 300, 200 and 100.
    earlier.Battery.Cycles = std::max<int64_t>(0, cycles - cycles * i / (count + 1));
    // Only a health of 80 or more forces the verdict to "clean". Below that, the live record's
    // verdict is copied unchanged.
    if (*earlier.Battery.Health >= 80) earlier.Verdict = "clean";
    if (!(*store)->Record(earlier).ok()) return false;
  }
  return true;
}

// Fits kits into the shown phone between two attachments and inspects it
// again once it is back, waiting until the new report is recorded and
// compared with the one before.
bool swapAndInspect(gui::App& app, devicesim::Simulator& sim, const std::vector<std::string>& kits) {
  gui::DeviceState* shown = app.current();
  if (kits.empty()) return true;
  if (shown == nullptr || shown->phase() != gui::DeviceState::Report) return false;
  int recorded = 0;
  // Counts every record the window writes from here on, so the waits below can tell when a new one
  // appears.
  QObject::connect(app.recording(), &gui::HistoryRecording::recorded, [&] { ++recorded; });
  // The first inspection's record, which the next one is compared with (it may be done already).
  waitFor([&] { return recorded > 0; }, 5000);
  // The id returned here identifies the new attachment, and the wait below checks for it so the
  // old link is not mistaken for the new one.
  auto id = sim.SwapParts(shown->Dev().UDID, kits);
  if (!id.ok()) return false;
  if (!waitFor([&] { return shown->connected() && shown->HasLink(*id); }, 30000)) return false;
  // Takes a snapshot of the count so that only a record made after this inspection satisfies the
  // wait.
  const int before = recorded;
  shown->inspect();
  return waitFor([&] { return shown->phase() == gui::DeviceState::Report && recorded > before; }, 120000);
}

int run(const Options& o) {
  devicesim::Simulator sim;
  // mkdtemp replaces the XXXXXX in place, which needs the writable buffer that dir.data()
  // provides.
  std::string dir = std::filesystem::temp_directory_path() / "tarnwick-screenshot-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return 1;
  if (o.noUsbmuxd) {
    // With no daemon, the app is pointed at a socket path in the scratch folder where nothing
    // listens.
    setenv("USBMUXD_SOCKET_ADDRESS", ("unix:" + dir + "/none.sock").c_str(), 1);
  } else {
    if (auto started = sim.Start("unix:" + dir + "/usbmuxd.sock"); !started.ok()) {
      std::fprintf(stderr, "tarnwick-screenshot: %s\n", started.error().Text().c_str());
      return 1;
    }
    setenv("USBMUXD_SOCKET_ADDRESS", sim.Address().c_str(), 1);
  }

  // The window records its inspections: into a scratch home unless told otherwise, never the user's.
  setenv("HOME", dir.c_str(), 1);
  // Unsetting this makes the data location derive from the scratch HOME set just above.
  unsetenv("XDG_DATA_HOME");
  if (o.historyDB.empty()) {
    unsetenv("TARNWICK_HISTORY_DB");
  } else {
    setenv("TARNWICK_HISTORY_DB", o.historyDB.c_str(), 1);
  }

  // The window starts in the first language, and the capture loop switches language before each
  // grab.
  gui::App app(o.langs.front());
  app.setHideIDs(o.hideIDs);
  gui::MainWindow window(app);
  if (auto loaded = window.Load(); !loaded.ok()) {
    std::fprintf(stderr, "tarnwick-screenshot: %s\n", loaded.error().Text().c_str());
    return 1;
  }
  window.Window()->resize(o.width, o.height);
  app.Start();

  std::vector<std::string> udids;
  for (const std::string& name : o.profiles) {
    auto phone = loadPhone(name, o);
    if (!phone.ok()) {
      std::fprintf(stderr, "tarnwick-screenshot: %s\n", phone.error().Text().c_str());
      return 1;
    }
    // Keeps each phone's UDID in --profile order, or an empty string if the profile has none, so
    // --select can name it later.
    udids.push_back(plistx::String(plistx::Path(phone->dict, {"Lockdown", "Root", "UniqueDeviceID"})).value_or(""));
    if (auto id = sim.Attach(std::move(*phone)); !id.ok()) {
      std::fprintf(stderr, "tarnwick-screenshot: %s\n", id.error().Text().c_str());
      return 1;
    }
  }
  // Waits until the app lists at least as many devices as were attached. A timeout is ignored and
  // the run carries on.
  waitFor([&] { return app.Devices().size() >= udids.size(); }, 10000);
  // With --select 0 or an index past the end, the app keeps whichever phone it shows by default.
  if (o.select > 0 && size_t(o.select) < udids.size()) app.select(QString::fromStdString(udids[size_t(o.select)]));

  int status = 0;
  // A missed state is reported and sets the exit status, but the run continues so a screenshot is
  // still saved.
  if (!reachState(app, o)) {
    std::fprintf(stderr, "tarnwick-screenshot: the state %s was not reached; saving what is shown\n", o.state.c_str());
    status = 1;
  }
  // Unplugging comes before the swap. A swap then finds the phone disconnected in Report and fails
  // instead of inspecting again.
  if (o.unplug && app.current() != nullptr) {
    gui::DeviceState* shown = app.current();
    sim.Detach(shown->Dev().UDID);
    waitFor([&] { return !shown->connected(); }, 10000);
  }
  if (!swapAndInspect(app, sim, o.swaps)) {
    std::fprintf(stderr, "tarnwick-screenshot: the swapped phone was not inspected again\n");
    status = 1;
  }
  if (!seedHistory(app, o.seedHistory)) {
    std::fprintf(stderr, "tarnwick-screenshot: the history could not be seeded\n");
    status = 1;
  }
  // The overview is shown before the export dialog and any other dialog are opened, so those open
  // over it.
  if (o.thenOverview && app.current() != nullptr) app.current()->showOverview();
  if (!o.exportAs.empty() && !typeExportName(*window.Window(), o.exportAs)) {
    std::fprintf(stderr, "tarnwick-screenshot: the export dialog did not open\n");
    status = 1;
  }
  if (!openDialog(app, o.dialog)) {
    std::fprintf(stderr, "tarnwick-screenshot: unknown dialog %s\n", o.dialog.c_str());
    status = 1;
  }
  for (const std::string& lang : o.langs) {
    app.setLanguage(QString::fromStdString(lang));
    // The overviews and reports in the new language are built in the background.
    waitFor([&] {
      // Each device must report itself up to date in the new language before the settle and the
      // grab.
      return std::all_of(app.Devices().begin(), app.Devices().end(), [](gui::DeviceState* d) { return d->UpToDate(); });
    }, 10000);
    settle(o.settle);
    std::string path = o.out;
    // Only the first {lang} is replaced, and 6 is that placeholder's length.
    if (auto at = path.find("{lang}"); at != std::string::npos) path.replace(at, 6, lang);
    if (!window.Window()->grabWindow().save(QString::fromStdString(path))) {
      std::fprintf(stderr, "tarnwick-screenshot: cannot write %s\n", path.c_str());
      status = 1;
    } else {
      std::printf("%s\n", path.c_str());
    }
  }
  // The app shuts down before the simulator it talks to, and the scratch folder, with any default
  // history, is removed last.
  app.Shutdown();
  sim.Stop();
  std::filesystem::remove_all(dir);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Uses the offscreen platform unless the caller chose one, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  // Window geometry and other settings go to a scratch place, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  gui::SetProgramIdentity();
  const int status = run(options);
  // _Exit skips stdio's flush at exit, so the printed paths and messages are flushed here first.
  std::fflush(nullptr);
  // Tasks still blocked in a device call are not waited for.
  std::_Exit(status);
}
