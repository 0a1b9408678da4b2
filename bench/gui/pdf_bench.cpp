// pdf_bench: the PDF of the largest report of the shipped simulated phones
// (the one with the longest text), in each language, on the offscreen
// platform as the command line makes it.
//
// BM_ReportPDF times making the PDF's bytes once the process is warm; the
// counters say the PDF's size and pages. Before the runs the first PDF of
// the process is timed on its own (fonts are found and loaded then, as in
// every run of "tarnwick -report -pdf"), and after them the process's peak
// memory is printed beside the peak before any PDF was made.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "device/device.h"
#include "gui/pdf/offscreen_app.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "lockdown/pairing.h"
#include "profile.h"
#include "simulator.h"
#include "usbmux/usbmux.h"

namespace {

namespace fs = std::filesystem;

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Every shipped phone read once from the simulator; the raw data of the one
// whose English report is longest.
struct Largest {
  std::string name;
  inspect::RawData raw;
  inspect::Time time;
};

Largest largestReport() {
  char tmpl[] = "/tmp/pdf-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  devicesim::Simulator sim;
  if (!sim.Start("unix:" + dir + "/usbmuxd.sock").ok()) abort();
  setenv("USBMUXD_SOCKET_ADDRESS", sim.Address().c_str(), 1);
  Largest best;
  best.time = std::chrono::system_clock::now();
  size_t longest = 0;
  for (const auto& entry : fs::directory_iterator(devicesim::ShippedProfilesDir())) {
    auto profile = entry.is_directory() ? devicesim::LoadProfile(entry.path()) : base::Error("not a profile");
    if (!profile.ok()) continue;
    auto id = sim.Attach(std::move(*profile));
    if (!id.ok()) continue;
    usbmux::Device dev;
    for (const usbmux::Device& d : usbmux::ListDevices().ValueOrBecauseErrorIsIgnored({})) {
      if (d.DeviceID == *id) dev = d;
    }
    lockdown::Pairing pairing;
    if (!device::Pair(dev, pairing).ok()) continue;  // the untrusted and locked phones
    auto raw = inspect::Collect([dev] { return device::Open(dev); });
    if (!raw.ok()) continue;
    const size_t length = inspect::Analyze(*raw, best.time, "en").Text().size();
    if (length > longest) {
      longest = length;
      best.name = entry.path().filename();
      best.raw = std::move(*raw);
    }
  }
  sim.Stop();
  fs::remove_all(dir);
  return best;
}

const Largest& largest() {
  static const Largest data = largestReport();
  return data;
}

const char* const kLanguages[] = {"en", "de", "zh-Hans"};

void BM_ReportPDF(benchmark::State& state) {
  const inspect::Report report = inspect::Analyze(largest().raw, largest().time, kLanguages[state.range(0)]);
  state.SetLabel(largest().name + " " + report.Lang);
  qsizetype bytes = 0;
  for (auto _ : state) {
    auto pdf = gui::ReportPDF(report, gui::PdfOptions{});
    if (!pdf.ok()) state.SkipWithError(pdf.error().Text().c_str());
    bytes = pdf.ok() ? pdf->size() : 0;
  }
  state.counters["pdf_KB"] = double(bytes) / 1024;
}
BENCHMARK(BM_ReportPDF)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const gui::OffscreenApp app;
  const Largest& data = largest();
  const long before = peakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  for (const char* lang : kLanguages) {
    auto first = gui::ReportPDF(inspect::Analyze(data.raw, data.time, lang), gui::PdfOptions{});
    if (!first.ok()) return 1;
    if (lang == kLanguages[0]) {
      std::printf("first PDF of the process (%s, en): %.1f ms\n", data.name.c_str(),
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf("peak memory: %.1f MB, %.1f MB before the first PDF\n", peakKilobytes() / 1024.0, before / 1024.0);
  benchmark::Shutdown();
  return 0;
}
