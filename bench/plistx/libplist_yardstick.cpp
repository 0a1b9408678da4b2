// libplist doing the same work as the decode and write benchmarks, as the
// yardstick the codec is measured against.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <type_traits>

#include "ioreg_fixture.h"

namespace {

using plistx::Value;

// Declared first because the dictionary and array overloads recurse through it.
plist_t toLibplist(const Value& value);

plist_t toLibplistOne(const plistx::Dictionary& dict) {
  plist_t node = plist_new_dict();
  // Each converted child is handed to the libplist container, so a single plist_free on the root
  // releases the whole tree.
  for (const auto& [key, item] : dict) plist_dict_set_item(node, key.c_str(), toLibplist(item));
  return node;
}

plist_t toLibplistOne(const plistx::Array& items) {
  plist_t node = plist_new_array();
  for (const Value& item : items) plist_array_append_item(node, toLibplist(item));
  return node;
}

plist_t toLibplistOne(const std::string& s) { return plist_new_string(s.c_str()); }
// An exact-match non-template overload wins over the template below, so booleans stay booleans and
// are not turned into numbers.
plist_t toLibplistOne(bool b) { return plist_new_bool(b); }
plist_t toLibplistOne(const plistx::Data& d) {
  return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
}
plist_t toLibplistOne(const plistx::Date& d) {
  // Splits fractional seconds into whole seconds and microseconds: 12.25 s gives 12 and 250000.
  auto whole = static_cast<int32_t>(d.seconds);
  return plist_new_date(whole, static_cast<int32_t>((d.seconds - whole) * 1e6));
}
// The empty alternative is written as a false boolean, so every value still yields a node.
plist_t toLibplistOne(std::monostate) { return plist_new_bool(false); }

// Handles the remaining numeric alternatives: floating point types become reals, and every
// integer, signed ones included, is cast to uint64_t.
template <typename T>
plist_t toLibplistOne(T number) {
  if constexpr (std::is_floating_point_v<T>) {
    return plist_new_real(number);
  } else {
    return plist_new_uint(static_cast<uint64_t>(number));
  }
}

plist_t toLibplist(const Value& value) {
  // std::visit calls the toLibplistOne overload that matches the stored alternative.
  return std::visit([](const auto& x) { return toLibplistOne(x); }, value.storage());
}

void BM_DecodeBinary_libplist(benchmark::State& state) {
  const auto& bytes = bench::IORegistryBinary();
  for (auto _ : state) {
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    // Failure is detected only as a null root after the call.
    if (!root) state.SkipWithError("libplist could not read the list");
    plist_free(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodeXML_libplist(benchmark::State& state) {
  const std::string& text = bench::IORegistryXML();
  for (auto _ : state) {
    plist_t root = nullptr;
    plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
    if (!root) state.SkipWithError("libplist could not read the list");
    plist_free(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WriteBinary_libplist(benchmark::State& state) {
  auto items = static_cast<size_t>(state.range(0));
  // The conversion happens once, outside the timed loop, so only plist_to_bin is measured.
  plist_t dict = toLibplist(bench::MakeFlatDictionary(items));
  for (auto _ : state) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &out, &length);
    free(out);
  }
  plist_free(dict);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

BENCHMARK(BM_DecodeBinary_libplist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeXML_libplist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinary_libplist)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
