// A whole inspection against the device simulator, and the analysis of the
// largest simulated phone's raw data.
//
// BM_InspectRealistic runs Collect with the simulator's realistic timing (a
// delay per request, USB 2.0 transfer speed) and reports the delays the
// simulator itself served beside the wall time: their ratio is what the
// host adds on top of the phone (goal: at most 1.1).
// BM_Analyze and BM_AnalyzeAndRender time the pure part: raw data to
// report, and report to text and JSON.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "device/device.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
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

void BM_InspectRealistic(benchmark::State& state) {
  SimulatedPhone phone(true);
  double wall = 0;
  double served = 0;
  for (auto _ : state) {
    devicesim::ResetServedDelay();
    auto start = std::chrono::steady_clock::now();
    auto raw = inspect::Collect(phone.opener());
    if (!raw.ok()) state.SkipWithError(raw.error().Text().c_str());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    served += std::chrono::duration<double>(devicesim::ServedDelay()).count();
  }
  state.counters["served_s"] = served / state.iterations();
  state.counters["wall_s"] = wall / state.iterations();
  state.counters["ratio"] = served > 0 ? wall / served : 0;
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
