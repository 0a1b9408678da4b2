// Battery values from a 32 MiB analytics log with about 5,000 value entries,
// against the floor of merely finding every "last_value_" with memmem, and
// the plain pattern run over the whole text; then hostile logs, which must
// stay linear.
#include <benchmark/benchmark.h>
#include <string.h>

#include <random>
#include <string>

#include "services/analytics_parse.h"

namespace {

constexpr size_t kLogBytes = 32u * 1024 * 1024;
constexpr int kEntries = 5000;

// Analytics logs are JSON records, one per line; most carry counters and
// identifiers, a few carry last_value_ entries.
std::string makeLog() {
  static const char* kNames[] = {"CycleCount", "MaximumCapacityPercent", "BatteryTemperature", "ScreenOnTime",
                                 "WakeCount", "Qmax_0", "ChargeRate", "SoC"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> number(0, 99999);
  const size_t gap = kLogBytes / kEntries;
  std::string log;
  log.reserve(kLogBytes + 4096);
  size_t nextEntry = 0;
  int entry = 0;
  while (log.size() < kLogBytes) {
    std::string key;
    for (int i = 0; i < 12; ++i) key += static_cast<char>(letter(rng));
    log += "{\"name\":\"com.apple.power." + key + "\",\"message\":{\"low_value_" + key + "\":" +
           std::to_string(number(rng)) + ",\"count\":" + std::to_string(number(rng)) + "},\"sampling\":100.0}\n";
    if (log.size() >= nextEntry && entry < kEntries) {
      log += std::string("{\"message\":{\"last_value_") + kNames[entry % 8] + "\":" + std::to_string(number(rng)) +
             "}}\n";
      ++entry;
      nextEntry += gap;
    }
  }
  log.resize(kLogBytes);
  return log;
}

const std::string& sharedLog() {
  static const std::string log = makeLog();
  return log;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_MemmemFloor(benchmark::State& state) {
  const std::string& log = sharedLog();
  for (auto _ : state) {
    size_t hits = 0;
    const char* at = log.data();
    const char* end = log.data() + log.size();
    while (const void* hit = memmem(at, end - at, "last_value_", 11)) {
      ++hits;
      at = static_cast<const char*>(hit) + 1;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_MemmemFloor)->Unit(benchmark::kMillisecond);

void BM_ParseAnalyticsBattery(benchmark::State& state) {
  const std::string& log = sharedLog();
  for (auto _ : state) benchmark::DoNotOptimize(services::ParseAnalyticsBattery(bytesOf(log)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_ParseAnalyticsBattery)->Unit(benchmark::kMillisecond);

void BM_PlainPattern(benchmark::State& state) {
  const std::string& log = sharedLog();
  for (auto _ : state) benchmark::DoNotOptimize(services::parseAnalyticsBatteryPlain(bytesOf(log)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_PlainPattern)->Unit(benchmark::kMillisecond);

// Hostile logs of the same size: the prefix repeated without a break (one
// endless name), and short entries that never reach a number.
const std::string& hostileLog(int kind) {
  static const std::string logs[2] = {
      [] {
        std::string s;
        while (s.size() < kLogBytes) s += "last_value_";
        return s;
      }(),
      [] {
        std::string s;
        while (s.size() < kLogBytes) s += "last_value_CycleCount: x ";
        return s;
      }(),
  };
  return logs[kind];
}

void BM_ParseAnalyticsBatteryHostile(benchmark::State& state) {
  const std::string& log = hostileLog(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(services::ParseAnalyticsBattery(bytesOf(log)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_ParseAnalyticsBatteryHostile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainPatternHostile(benchmark::State& state) {
  const std::string& log = hostileLog(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(services::parseAnalyticsBatteryPlain(bytesOf(log)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_PlainPatternHostile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
