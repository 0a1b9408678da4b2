// Decoding speed of a ~5 MB IORegistry dump, binary and XML, measured in
// input bytes per second.
#include <benchmark/benchmark.h>

#include "ioreg_fixture.h"
#include "plistx/codec.h"

namespace {

// Views the string's characters as bytes without copying, so the XML text goes through the same
// span-taking DecodeValue as the binary fixture.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void decode(benchmark::State& state, std::span<const uint8_t> input) {
  for (auto _ : state) {
    auto value = plistx::DecodeValue(input);
    if (!value.ok()) state.SkipWithError(value.error().Text().c_str());
    benchmark::DoNotOptimize(value);
  }
  // Throughput is iterations times input length, so binary and XML runs compare in input bytes per
  // second even though their inputs differ in size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_DecodeBinary_tarnwick(benchmark::State& state) { decode(state, bench::IORegistryBinary()); }
void BM_DecodeXML_tarnwick(benchmark::State& state) { decode(state, bytesOf(bench::IORegistryXML())); }

BENCHMARK(BM_DecodeBinary_tarnwick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeXML_tarnwick)->Unit(benchmark::kMillisecond);

}  // namespace
