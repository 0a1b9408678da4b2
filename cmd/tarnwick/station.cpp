#include "station.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/write_file.h"
#include "inspect/capture/capture.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/error_text.h"
#include "inspect/text/terminal_text.h"
#include "locales/format.h"
#include "opening.h"
#include "output.h"
#include "plistx/value.h"
#include "report_folder.h"
#include "usbmux/usbmux.h"

namespace cli {
namespace {

using namespace std::chrono_literals;

// How long a waiting inspection sleeps between looks at whether it may
// start or should give up because the station stops.
constexpr auto kSlotPoll = 100ms;
// How long the watch waits before listening again when usbmuxd went away.
constexpr auto kRelisten = 2s;

void sayLine(const std::string& text) { PrintErr(inspect::TerminalSafe(text) + "\n"); }

// The verdict codes in the order the summary lists them, with their texts.
const std::pair<const char*, const char*> kVerdicts[] = {
    {"problems", "verdictFail"}, {"attention", "verdictWarn"}, {"incomplete", "verdictUnknown"}, {"clean", "verdictPass"}};

// The outcomes of one station run: how many phones got each verdict, and
// the phones that could not be inspected with why.
class Tally {
 public:
  void Inspected(const std::string& verdictCode) {
    const std::lock_guard lock(m_mutex);
    ++m_verdicts[verdictCode];
  }
  void Failed(const std::string& device, const std::string& why) {
    const std::lock_guard lock(m_mutex);
    m_failures.emplace_back(device, why);
  }
  bool AnyFailed() const {
    const std::lock_guard lock(m_mutex);
    return !m_failures.empty();
  }

  // "Inspected: 5 devices", a line per verdict, then "Not inspected: …"
  // with a line per phone that was not.
  std::string Summary(const std::string& lang,
                      const std::vector<std::pair<std::string, std::string>>& unfinished = {}) const {
    const std::lock_guard lock(m_mutex);
    int64_t inspected = 0;
    for (const auto& [code, count] : m_verdicts) inspected += count;
    std::string out = locales::Format(lang, "stationSummaryInspected", {{"count", inspected}}) + "\n";
    for (const auto& [code, key] : kVerdicts) {
      const auto found = m_verdicts.find(code);
      if (found == m_verdicts.end()) continue;
      out += "  " +
             locales::Format(lang, "stationSummaryVerdict",
                             {{"verdict", locales::Format(lang, key)}, {"count", found->second}}) +
             "\n";
    }
    std::vector<std::pair<std::string, std::string>> failures = m_failures;
    failures.insert(failures.end(), unfinished.begin(), unfinished.end());
    if (failures.empty()) return out;
    out += locales::Format(lang, "stationSummaryFailed", {{"count", static_cast<int64_t>(failures.size())}}) + "\n";
    for (const auto& [device, why] : failures) {
      out += "  " + inspect::TerminalSafe(locales::Format(lang, "stationDeviceSays", {{"device", device}, {"message", why}})) +
             "\n";
    }
    return out;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, int64_t> m_verdicts;
  std::vector<std::pair<std::string, std::string>> m_failures;
};

// What one phone's inspection wrote and found, for its line.
struct Finding {
  std::string model, serial, verdict, verdictCode, issue, set;
};

// Writes a file of a set; the error names the file.
base::Status writeSetFile(const std::string& lang, const std::string& path, std::string_view bytes) {
  base::Status written = base::WriteFile(path, bytes);
  if (written.ok()) return written;
  return base::Error::WithCauses(
      locales::Format(lang, "stationFileUnwritten", {{"path", path}, {"error", written.error().Text()}}),
      {written.error()});
}

// The inspections of one station run: each phone handed to Start is read
// on its own thread once one of kAtOnce slots is free.
class Station {
 public:
  Station(const StationOptions& options, ReportFolder& folder) : m_o(options), m_folder(folder) {}
  ~Station() { Wait(); }

  void Start(const usbmux::Device& dev) {
    const std::lock_guard lock(m_mutex);
    reapLocked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([this, dev, done] {
                           run(dev);
                           *done = true;
                         }),
                         done});
  }

  // No inspection starts from now on; those waiting for a slot give up.
  // Returns how many are under way.
  size_t StopStarting() {
    m_stopping = true;
    const std::lock_guard lock(m_mutex);
    return m_running.size();
  }

  void Wait() {
    std::list<Worker> workers;
    {
      const std::lock_guard lock(m_mutex);
      workers.swap(m_workers);
    }
    for (Worker& w : workers) w.thread.join();
  }

  const Tally& Outcomes() const { return m_tally; }
  bool OutputFailed() const { return m_outputFailed; }

  // The inspections under way, each as the phone and why it is not done.
  std::vector<std::pair<std::string, std::string>> Unfinished() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> unfinished;
    for (const auto& [udid, label] : m_running) {
      unfinished.emplace_back(label, locales::Format(m_o.inspect.lang, "stationInterrupted"));
    }
    return unfinished;
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  const std::string& lang() const { return m_o.inspect.lang; }

  void reapLocked() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      if (!*it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = m_workers.erase(it);
    }
  }

  // Waits for a free slot; false when the station stops first.
  bool takeSlot() {
    while (!m_slots.try_acquire_for(kSlotPoll)) {
      if (m_stopping) return false;
    }
    if (!m_stopping) return true;
    m_slots.release();
    return false;
  }

  void run(const usbmux::Device& dev) {
    if (!takeSlot()) {
      m_tally.Failed(locales::Format(lang(), "stationDeviceUDID", {{"udid", dev.UDID}}),
                     locales::Format(lang(), "stationNotStarted"));
      return;
    }
    // Naming the phone asks it for its name: it is part of the inspection.
    const std::string label = DeviceLabel(lang(), dev);
    {
      const std::lock_guard lock(m_mutex);
      m_running[dev.UDID] = label;
    }
    inspectPhone(dev, label);
    {
      const std::lock_guard lock(m_mutex);
      m_running.erase(dev.UDID);
    }
    m_slots.release();
  }

  void inspectPhone(const usbmux::Device& dev, const std::string& label) {
    sayLine(locales::Format(lang(), "stationReading", {{"device", label}}));
    inspect::PairingHooks hooks = OpeningHooks(lang(), dev.UDID);
    hooks.chosen = nullptr;
    hooks.say = [this, label](const std::string& line) {
      sayLine(locales::Format(lang(), "stationDeviceSays", {{"device", label}, {"message", line}}));
    };
    auto capture = CollectLive(lang(), dev.UDID, hooks, {});
    if (!capture.ok()) return failed(label, capture.error());
    RecordedCapture obtained{std::move(*capture), ""};
    Finding finding;
    const InspectionOutputs outputs{
        [&](inspect::Capture& c) { return keepCapture(dev, c, finding); },
        [&](const inspect::Report& report, const inspect::Capture&) { return writeReports(report, finding); },
    };
    base::Status outcome = ReportInspection(m_o.inspect, obtained, outputs);
    if (!outcome.ok()) return failed(label, outcome.error());
    m_tally.Inspected(finding.verdictCode);
    printLine(finding);
  }

  // The set's name is taken here, from the serial number the capture holds
  // and its time, and the capture is its first file.
  base::Status keepCapture(const usbmux::Device& dev, inspect::Capture& capture, Finding& finding) {
    const std::string serial = plistx::String(plistx::Get(capture.Raw.Root, "SerialNumber")).value_or("");
    finding.set = m_folder.Reserve(ReportSetName(serial, dev.UDID, capture.Time));
    const std::vector<uint8_t> bytes = TRY(inspect::EncodeCapture(capture.Raw, capture.Time));
    capture.Digest = inspect::CaptureDigest(bytes);
    return writeSetFile(lang(), m_folder.FileOf(finding.set, kCaptureExtension),
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  std::vector<base::Status> writeReports(const inspect::Report& report, Finding& finding) {
    finding.model = report.Summary.Marketing.empty() ? report.Summary.ProductType : report.Summary.Marketing;
    finding.serial = report.Summary.Serial.empty() ? report.UDID : report.Summary.Serial;
    finding.verdict = report.Verdict().first;
    finding.verdictCode = report.VerdictCode();
    const std::vector<std::string> issues = report.IssueTexts();
    finding.issue = issues.empty() ? "" : issues.front();
    std::vector<base::Status> outcomes{writeSetFile(lang(), m_folder.FileOf(finding.set, kTextExtension), report.Text())};
    base::Result<std::string> json = report.JSON();
    outcomes.push_back(json.ok() ? writeSetFile(lang(), m_folder.FileOf(finding.set, kJSONExtension), *json + "\n")
                                 : base::Status(json.error()));
    return outcomes;
  }

  void printLine(const Finding& f) {
    const std::string file = f.set + kTextExtension;
    const std::string line =
        f.issue.empty()
            ? locales::Format(lang(), "stationInspectedClean",
                              {{"model", f.model}, {"serial", f.serial}, {"verdict", f.verdict}, {"file", file}})
            : locales::Format(lang(), "stationInspected",
                              {{"model", f.model}, {"serial", f.serial}, {"verdict", f.verdict}, {"issue", f.issue},
                               {"file", file}});
    print(inspect::TerminalSafe(line) + "\n");
  }

  void failed(const std::string& label, const base::Error& err) {
    const std::string why = inspect::ErrorText(lang(), err);
    m_tally.Failed(label, why);
    print(inspect::TerminalSafe(locales::Format(lang(), "stationNotInspected", {{"device", label}, {"error", why}})) +
          "\n");
  }

  void print(const std::string& text) {
    if (!WriteStdout(text).ok()) m_outputFailed = true;
  }

  const StationOptions& m_o;
  ReportFolder& m_folder;
  std::counting_semaphore<kAtOnce> m_slots{kAtOnce};
  std::atomic<bool> m_stopping = false;
  std::atomic<bool> m_outputFailed = false;
  Tally m_tally;
  mutable std::mutex m_mutex;
  std::list<Worker> m_workers;
  std::map<std::string, std::string> m_running;  // UDID → label
};

// SIGINT and SIGTERM, taken by one thread with sigwait while the station
// runs: the first stops the station cleanly (stop is called), the second
// stops the program at once (now is called, and must not return).
class StopSignals {
 public:
  StopSignals(std::function<void()> stop, std::function<void()> now) {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    // Blocked before any other thread starts, so that only this one takes them.
    pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    m_thread = std::thread([this, stop = std::move(stop), now = std::move(now)] {
      bool stopped = false;
      for (;;) {
        int signal = 0;
        if (sigwait(&m_set, &signal) != 0) continue;
        if (m_finished) return;
        if (stopped) now();
        stopped = true;
        stop();
      }
    });
  }
  ~StopSignals() {
    m_finished = true;
    pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }

 private:
  sigset_t m_set{}, m_old{};
  std::atomic<bool> m_finished = false;
  std::thread m_thread;
};

// The attached phones, each once (a phone reached by cable and over Wi-Fi
// is listed twice; the cable comes first).
base::Result<std::vector<usbmux::Device>> attachedPhones(const std::string& lang) {
  std::vector<usbmux::Device> phones;
  std::set<std::string> seen;
  for (const usbmux::Device& dev : TRY(usbmux::ListDevices())) {
    if (seen.insert(dev.UDID).second) phones.push_back(dev);
  }
  if (phones.empty()) return base::Error(locales::Format(lang, "errorNoDevice"));
  return phones;
}

// Follows attach and detach events until stop, starting an inspection of
// each phone as it is connected: once per connection, however many ways
// (cable, Wi-Fi) it is reached by.
void watch(const std::string& lang, Station& station, std::shared_ptr<base::Queue<usbmux::Event>> events,
           std::stop_token stop) {
  std::map<int64_t, std::string> attached;  // DeviceID → UDID
  const auto connections = [&](const std::string& udid) {
    return std::count_if(attached.begin(), attached.end(), [&](const auto& a) { return a.second == udid; });
  };
  while (!stop.stop_requested()) {
    while (std::optional<usbmux::Event> event = events->Pop()) {
      if (!event->Attached) {
        attached.erase(event->device.DeviceID);
        continue;
      }
      attached[event->device.DeviceID] = event->device.UDID;
      if (connections(event->device.UDID) == 1) station.Start(event->device);
    }
    if (stop.stop_requested()) return;
    // usbmuxd went away (restarted, say): every phone counts as unplugged.
    attached.clear();
    sayLine(locales::Format(lang, "stationListenLost"));
    for (;;) {
      std::this_thread::sleep_for(kRelisten);
      if (stop.stop_requested()) return;
      auto again = usbmux::Listen(stop);
      if (again.ok()) {
        events = *again;
        break;
      }
    }
  }
}

}  // namespace

base::Result<int> RunStation(const StationOptions& o) {
  const std::string& lang = o.inspect.lang;
  std::unique_ptr<ReportFolder> folder = TRY(ReportFolder::Open(lang, o.folder));
  std::stop_source stop;
  Station station(o, *folder);
  const StopSignals signals(
      [&] {
        stop.request_stop();
        const size_t running = station.StopStarting();
        if (running > 0) sayLine(locales::Format(lang, "stationStopping", {{"count", static_cast<int64_t>(running)}}));
      },
      [&] {
        base::IgnoreErrorBecause(WriteStdout(station.Outcomes().Summary(lang, station.Unfinished())),
                                 "the program ends at once, with an error");
        std::_Exit(1);
      });
  if (o.watch) {
    auto events = TRY(usbmux::Listen(stop.get_token()));
    sayLine(locales::Format(lang, "stationWatching", {{"folder", folder->Path()}}));
    watch(lang, station, events, stop.get_token());
  } else {
    const std::vector<usbmux::Device> phones = TRY(attachedPhones(lang));
    sayLine(locales::Format(lang, "stationStarting",
                            {{"count", static_cast<int64_t>(phones.size())}, {"folder", folder->Path()}}));
    for (const usbmux::Device& dev : phones) station.Start(dev);
  }
  station.Wait();
  const bool summarised = WriteStdout(station.Outcomes().Summary(lang)).ok();
  return station.Outcomes().AnyFailed() || station.OutputFailed() || !summarised ? 1 : 0;
}

}  // namespace cli
