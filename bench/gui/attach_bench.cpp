// gui_bench: 20 simulated phones (a clean iPhone 15 each, at a cable's pace
// unless --fast) attached at once while the window runs offscreen, to a
// computer that has never paired a phone. Prints the time from attaching
// them to every one reaching its overview (and the current one's overview
// screen on show), the interface thread's longest stall, the process's
// peak memory and the machine's load (stalls mean little on busy cores).
//
//   gui_bench [--phones N] [--fast] [--inspect]
//
// --inspect also inspects every phone once its overview shows and times
// until every report is there (the current one's on screen), then switches
// the language and times until every overview and report is made anew.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gui/app/app.h"
#include "gui/app/main_window.h"
#include "gui/common/tasks.h"
#include "profile.h"
#include "realistic_timing.h"
#include "simulator.h"

namespace {

// The longest time between two ticks of a fast timer on the interface
// thread: how long it was kept from handling events. Also how much of that
// the thread spent working itself (its CPU time), which tells a thread
// kept busy from one merely waiting for a processor.
class StallMeter {
 public:
  StallMeter() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(2);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
  }
  void Start() {
    m_clock.start();
    m_last = 0;
    m_lastCpu = threadCpu();
    m_longest = 0;
    m_longestBusy = 0;
    m_timer.start();
  }
  double LongestMillis() const { return m_longest / 1e6; }
  double LongestBusyMillis() const { return m_longestBusy / 1e6; }

 private:
  static qint64 threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  void tick() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpu();
    m_longest = std::max(m_longest, now - m_last);
    m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
    m_last = now;
    m_lastCpu = cpu;
  }

  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = 0;
  qint64 m_lastCpu = 0;
  qint64 m_longest = 0;
  qint64 m_longestBusy = 0;
};

// Runs the event loop until done() holds (checked every 10 ms) or the time
// is up.
bool runUntil(const std::function<bool()>& done, int millis) {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || clock.elapsed() > millis) loop.quit();
  });
  check.start(10);
  if (!done()) loop.exec();
  return done();
}

// Whether an item named name is on show in the window (the main pane
// makes its screens in the background, so a phase comes before its screen).
bool onShow(QQuickItem* item, const QString& name) {
  if (!item->isVisible()) return false;
  if (item->objectName() == name) return true;
  const QList<QQuickItem*> children = item->childItems();
  return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return onShow(child, name); });
}

bool all(const gui::App& app, size_t phones, int phase) {
  const auto& list = app.Devices();
  return list.size() == phones &&
         std::all_of(list.begin(), list.end(), [&](gui::DeviceState* d) { return d->phase() == phase; });
}

// A copy of the clean iPhone 15 with its own UDID.
devicesim::Profile phone(int i, bool fast) {
  auto loaded = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/clean-iphone15");
  if (!loaded.ok()) {
    std::fprintf(stderr, "gui_bench: %s\n", loaded.error().Text().c_str());
    std::exit(1);
  }
  devicesim::Profile p = std::move(*loaded);
  char udid[64];
  std::snprintf(udid, sizeof udid, "00008120-0000BE%010d", i);
  (*(*p.dict["Lockdown"].AsDict())["Root"].AsDict())["UniqueDeviceID"] = std::string(udid);
  if (!fast) devicesim::ApplyRealisticTiming(p.faults);
  return p;
}

std::string loadAverages() {
  char text[64] = "?";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%63[^\n]", text) != 1) text[0] = '?', text[1] = 0;
    std::fclose(f);
  }
  return text;
}

// The processor time the whole process (window, tasks and simulator) has
// used so far, in seconds: on busy shared cores it says more than the wall
// time does.
double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  int phones = 20;
  bool fast = false;
  bool inspect = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--phones" && i + 1 < argc) {
      phones = std::atoi(argv[++i]);
    } else if (arg == "--fast") {
      fast = true;
    } else if (arg == "--inspect") {
      inspect = true;
    } else {
      std::fputs("usage: gui_bench [--phones N] [--fast] [--inspect]\n", stderr);
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  gui::SetProgramIdentity();

  std::string dir = std::filesystem::temp_directory_path() / "gui-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return 1;
  // The simulated phones stand for phones with processors of their own;
  // here they share this computer's cores with the window, so the simulator
  // (its threads inherit this) runs at the lower priority the window gives
  // its own background work, not at the interface thread's.
  devicesim::Simulator sim;
  bool started = false;
  std::thread([&] {
    gui::YieldToInterface();
    started = sim.Start("unix:" + dir + "/usbmuxd.sock").ok();
  }).join();
  if (!started) return 1;
  setenv("USBMUXD_SOCKET_ADDRESS", sim.Address().c_str(), 1);
  // A computer that never paired a phone: the first pairing makes the
  // host identity, the others reuse it.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);

  gui::App app("en");
  gui::MainWindow window(app);
  if (!window.Load().ok()) return 1;
  runUntil([] { return false; }, 300);  // the window is drawn
  const long before = peakKilobytes();

  // The phones are plugged in before the window listens (the simulator
  // makes each phone's keys as it is plugged in, which a real phone does
  // not), so usbmuxd announces all of them at once when listening begins.
  for (int i = 0; i < phones; ++i) {
    if (!sim.Attach(phone(i, fast)).ok()) return 1;
  }
  StallMeter stalls;
  stalls.Start();
  QElapsedTimer clock;
  clock.start();
  double cpu = processorSeconds();
  app.Start();
  QQuickItem* content = window.Window()->contentItem();
  if (!runUntil([&] { return all(app, size_t(phones), gui::DeviceState::Overview) && onShow(content, "overviewScroll"); },
                600000)) {
    std::fprintf(stderr, "gui_bench: not every overview showed\n");
    return 1;
  }
  // The frame that shows the last change.
  window.Window()->requestUpdate();
  runUntil([] { return false; }, 50);
  const double overviewSeconds = clock.nsecsElapsed() / 1e9;
  const double overviewStall = stalls.LongestMillis();
  const double overviewBusy = stalls.LongestBusyMillis();

  std::printf("phones                          %d (%s)\n", phones, fast ? "no delays" : "a cable's pace");
  std::printf("attach to every overview shown  %.2f s (%.2f s of processor time)\n", overviewSeconds,
              processorSeconds() - cpu);
  std::printf("longest interface stall         %.1f ms (%.1f ms of it working)\n", overviewStall,
              overviewBusy);

  if (inspect) {
    stalls.Start();
    clock.restart();
    cpu = processorSeconds();
    for (gui::DeviceState* d : app.Devices()) d->inspect();
    if (!runUntil([&] { return all(app, size_t(phones), gui::DeviceState::Report) && onShow(content, "reportPage"); },
                  1200000)) {
      std::fprintf(stderr, "gui_bench: not every report showed\n");
      return 1;
    }
    std::printf("inspect all to every report     %.2f s (%.2f s of processor time)\n", clock.nsecsElapsed() / 1e9,
                processorSeconds() - cpu);
    std::printf("longest interface stall         %.1f ms (%.1f ms of it working)\n", stalls.LongestMillis(),
                stalls.LongestBusyMillis());
    stalls.Start();
    clock.restart();
    app.setLanguage("de");
    const auto upToDate = [&] {
      const auto& list = app.Devices();
      return std::all_of(list.begin(), list.end(), [](gui::DeviceState* d) { return d->UpToDate(); });
    };
    runUntil(upToDate, 60000);
    const double switched = clock.nsecsElapsed() / 1e6;
    window.Window()->requestUpdate();
    runUntil([] { return false; }, 50);  // the frame in the new language
    std::printf("language switch (all reports)   %.1f ms, stall %.1f ms (%.1f ms of it working)\n", switched,
                stalls.LongestMillis(), stalls.LongestBusyMillis());
  }
  std::printf("peak memory                     %.1f MB (%.1f MB before attaching)\n", peakKilobytes() / 1024.0,
              before / 1024.0);
  std::printf("load averages                   %s\n", loadAverages().c_str());
  std::fflush(stdout);
  app.Shutdown();
  sim.Stop();
  std::filesystem::remove_all(dir);
  std::_Exit(0);
}
