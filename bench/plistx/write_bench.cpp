// Binary writing of flat dictionaries of 3,000 and 30,000 items: the time
// per item stays the same when the writer is linear. 300,000 items show
// that it also holds once the value no longer fits the caches.
#include <benchmark/benchmark.h>

#include "ioreg_fixture.h"
#include "plistx/codec.h"

namespace {

void BM_WriteBinary_tarnwick(benchmark::State& state) {
  auto items = static_cast<size_t>(state.range(0));
  plistx::Value dict = bench::MakeFlatDictionary(items);
  for (auto _ : state) {
    auto bytes = plistx::EncodeBinary(dict);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

void BM_WriteXML_tarnwick(benchmark::State& state) {
  auto items = static_cast<size_t>(state.range(0));
  plistx::Value dict = bench::MakeFlatDictionary(items);
  for (auto _ : state) {
    auto text = plistx::EncodeXML(dict);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

BENCHMARK(BM_WriteBinary_tarnwick)->Arg(3000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXML_tarnwick)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
