// A whole inspection against the device simulator, and the analysis of the
// largest simulated phone's raw data.
//
// BM_InspectRealistic runs Collect with the simulator's realistic timing (a
// delay per request, USB 2.0 transfer speed), once over one session and
// once overlapped, and reports beside their wall times:
//   seq_served_s    the delays the phone served to the one-session run: the
//                   phone's sequential time
//   seq_wall_s      that run's wall time (at most 1.1 times seq_served_s)
//   wall_s          the overlapped run's wall time
//   served_s        the delays served to it (more: extra sessions to open)
//   chain_s         the longest chain of delays overlap cannot shorten: the
//                   first session and the root domain, then the longest
//                   single read
//   wall_per_seq    wall_s / seq_served_s (goal: at most 0.7)
//   wall_per_chain  wall_s / chain_s: how close overlap comes to its floor
//   load1           the machine's load average at the end
// BM_Analyze and BM_AnalyzeAndRender time the pure part: raw data to
// report, and report to text and JSON.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "device/device.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "inspect/collect/lanes.h"
#include "inspect/collect/session.h"
#include "lockdown/pairing.h"
#include "profile.h"
#include "realistic_timing.h"
#include "served_delay.h"
#include "simulator.h"
#include "usbmux/usbmux.h"

namespace {

namespace fs = std::filesystem;

// The shipped phone whose profile files are largest: the most data to read
// and to analyse.
std::string largestProfile() {
  std::string best;
  uintmax_t bestSize = 0;
  for (const auto& entry : fs::directory_iterator(devicesim::ShippedProfilesDir())) {
    if (!entry.is_directory()) continue;
    uintmax_t size = 0;
    for (const auto& file : fs::directory_iterator(entry.path())) size += file.file_size();
    if (size > bestSize) bestSize = size, best = entry.path().string();
  }
  return best;
}

// A simulator with one paired phone, and the opener for it.
class SimulatedPhone {
 public:
  explicit SimulatedPhone(bool realistic) {
    char tmpl[] = "/tmp/inspect-bench-XXXXXX";
    m_dir = mkdtemp(tmpl);
    if (!m_sim.Start("unix:" + m_dir + "/usbmuxd.sock").ok()) abort();
    setenv("USBMUXD_SOCKET_ADDRESS", m_sim.Address().c_str(), 1);
    setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    auto profile = devicesim::LoadProfile(largestProfile());
    if (!profile.ok()) abort();
    if (realistic) devicesim::ApplyRealisticTiming(profile->faults);
    auto id = m_sim.Attach(std::move(*profile));
    if (!id.ok()) abort();
    for (const usbmux::Device& dev : usbmux::ListDevices().ValueOrBecauseErrorIsIgnored({})) {
      if (dev.DeviceID == *id) m_dev = dev;
    }
    lockdown::Pairing pairing;
    if (!device::Pair(m_dev, pairing).ok()) abort();
  }
  ~SimulatedPhone() {
    m_sim.Stop();
    fs::remove_all(m_dir);
  }

  inspect::Opener opener() const {
    return [dev = m_dev] { return device::Open(dev); };
  }

 private:
  devicesim::Simulator m_sim;
  std::string m_dir;
  usbmux::Device m_dev;
};

const inspect::RawData& largestRawData() {
  static const inspect::RawData raw = [] {
    SimulatedPhone phone(false);
    auto collected = inspect::Collect(phone.opener());
    if (!collected.ok()) abort();
    return std::move(*collected);
  }();
  return raw;
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

// The machine's load over the last minute: the figures mean little when
// other work kept the cores busy.
double loadNow() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// The longest chain of delays a collection cannot overlap: opening the
// first session and reading the root domain, then the longest single read,
// each measured alone over that session.
double longestChain(const inspect::Opener& opener) {
  inspect::session s(opener);
  inspect::RawData raw;
  devicesim::ResetServedDelay();
  if (!raw.readRoot(s).ok()) abort();
  const double prefix = seconds(devicesim::ServedDelay());
  double longest = 0;
  for (const inspect::laneJob& job : inspect::collectJobs(raw.Root, base::Clock::now()).jobs) {
    inspect::RawData part;
    devicesim::ResetServedDelay();
    job.read(part, s);
    longest = std::max(longest, seconds(devicesim::ServedDelay()));
  }
  return prefix + longest;
}

// One collection: its wall time and the delays the phone served meanwhile.
std::pair<double, double> timedCollect(const inspect::Opener& opener, int sessions, benchmark::State& state) {
  devicesim::ResetServedDelay();
  const auto start = std::chrono::steady_clock::now();
  auto raw = inspect::Collect(opener, {}, sessions);
  if (!raw.ok()) state.SkipWithError(raw.error().Text().c_str());
  return {seconds(std::chrono::steady_clock::now() - start), seconds(devicesim::ServedDelay())};
}

void BM_InspectRealistic(benchmark::State& state) {
  SimulatedPhone phone(true);
  const double chain = longestChain(phone.opener());
  double seqWall = 0, seqServed = 0, wall = 0, served = 0;
  for (auto _ : state) {
    const auto [w1, s1] = timedCollect(phone.opener(), 1, state);
    const auto [w2, s2] = timedCollect(phone.opener(), inspect::kCollectSessions, state);
    seqWall += w1, seqServed += s1, wall += w2, served += s2;
  }
  const double n = double(state.iterations());
  state.counters["seq_served_s"] = seqServed / n;
  state.counters["seq_wall_s"] = seqWall / n;
  state.counters["wall_s"] = wall / n;
  state.counters["served_s"] = served / n;
  state.counters["chain_s"] = chain;
  state.counters["wall_per_seq"] = seqServed > 0 ? wall / seqServed : 0;
  state.counters["wall_per_chain"] = chain > 0 ? wall / n / chain : 0;
  state.counters["load1"] = loadNow();
}
BENCHMARK(BM_InspectRealistic)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Analyze(benchmark::State& state) {
  const inspect::RawData& raw = largestRawData();
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(inspect::Analyze(raw, now, "en"));
}
BENCHMARK(BM_Analyze)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeAndRender(benchmark::State& state) {
  const inspect::RawData& raw = largestRawData();
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    inspect::Report report = inspect::Analyze(raw, now, "en");
    benchmark::DoNotOptimize(report.Text());
    benchmark::DoNotOptimize(report.JSON());
  }
}
BENCHMARK(BM_AnalyzeAndRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
