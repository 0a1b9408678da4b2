/*
 * Builds deterministic property-list fixtures for the benchmarks: a tree of registry-like
 * dictionaries drawn from one seeded generator, and a flat dictionary of mixed values. registry()
 * spends an entry budget on root trees, and entry() and children() recurse down to depth 3.
 * registrySized() builds that tree with a given encoder to find the entry count whose encoding
 * lands near the target. IORegistryBinary and IORegistryXML each size and encode their tree once,
 * in a function-local static, so every benchmark reads the same bytes.
 */
#include "ioreg_fixture.h"

#include <cstdio>

#include "plistx/codec.h"

namespace bench {

namespace {

using plistx::Array;
using plistx::Data;
using plistx::Dictionary;
using plistx::Value;

// 5 << 20 is 5 × 1,048,576 = 5,242,880 bytes.
constexpr size_t kTargetBytes = 5 << 20;
constexpr const char* kClasses[] = {"AppleARMPMUCharger", "AppleSmartBattery", "AppleH13CamIn", "IOPMrootDomain",
                                    "AppleEmbeddedNVMeController", "AppleMultitouchSPI", "AppleT8110USBXHCI"};

// A small deterministic generator, so every run measures the same document.
struct Sequence {
  uint32_t state = 12345;
  // Each call sets state to state × 1664525 + 1013904223, wrapping modulo 2^32 in uint32_t, so
  // starting from 12345 every run yields the same sequence.
  uint32_t next() { return state = state * 1664525u + 1013904223u; }
};

Data blob(Sequence& seq, size_t size) {
  Data d(size);
  // Each byte is the top 8 bits of one 32-bit step.
  for (auto& b : d) b = static_cast<uint8_t>(seq.next() >> 24);
  return d;
}

Dictionary batteryProperties(Sequence& seq) {
  return Dictionary{
      {"CycleCount", Value(static_cast<uint16_t>(seq.next() % 1200))},
      {"DesignCapacity", Value(uint16_t{3227})},
      {"AppleRawMaxCapacity", Value(static_cast<uint16_t>(2500 + seq.next() % 700))},
      {"Voltage", Value(static_cast<uint16_t>(3700 + seq.next() % 600))},
      {"InstantAmperage", Value(-static_cast<int64_t>(seq.next() % 900))},
      {"Temperature", Value(static_cast<uint16_t>(2900 + seq.next() % 300))},
      {"IsCharging", Value(seq.next() % 2 == 0)},
      {"ExternalConnected", Value(true)},
      {"Serial", Value("F5D" + std::to_string(seq.next()) + "ELQ3QHAS")},
      {"ManufacturerData", Value(blob(seq, 24))},
      {"BatteryData", Value(Dictionary{{"ChemID", Value(uint16_t{24574})},
                                      {"Qmax", Value(Array{Value(uint16_t{3050}), Value(uint16_t{3061})})},
                                      {"LifetimeData", Value(Dictionary{{"TotalOperatingTime", Value(seq.next())},
                                                                       {"MaximumTemperature", Value(uint16_t{501})}})}})},
  };
}

Value entry(Sequence& seq, int depth, size_t& budget);

Array children(Sequence& seq, int depth, size_t& budget) {
  Array list;
  // Only depths 0 to 2 get six children, so a root tree holds at most 1 + 6 + 36 + 216 = 259
  // entries; a spent budget can cut a tree short.
  size_t count = depth < 3 ? 6 : 0;
  for (size_t i = 0; i < count && budget > 0; ++i) list.push_back(entry(seq, depth + 1, budget));
  return list;
}

Value entry(Sequence& seq, int depth, size_t& budget) {
  // The budget is shared by reference across the whole recursion and each entry takes one unit
  // before its children are built, so the total number of entries equals the starting budget.
  --budget;
  Dictionary props = batteryProperties(seq);
  const char* cls = kClasses[seq.next() % std::size(kClasses)];
  props.emplace("IOObjectClass", Value(cls));
  props.emplace("IORegistryEntryName", Value(std::string(cls) + "@" + std::to_string(seq.next() % 64)));
  props.emplace("IORegistryEntryID", Value(static_cast<uint64_t>(0x100000000ull + seq.next())));
  props.emplace("model", Value(blob(seq, 16)));
  props.emplace("compatible", Value(Data{'c', 'a', 'm', 'e', 'r', 'a', ',', 'r', 'e', 'a', 'r', 0}));
  props.emplace("IORegistryEntryChildren", Value(children(seq, depth, budget)));
  return Value(std::move(props));
}

Value registry(size_t entries) {
  Sequence seq;
  Array roots;
  // Roots are added until the budget is spent: with 1036 entries this gives exactly four full
  // trees of 259.
  size_t budget = entries;
  while (budget > 0) roots.push_back(entry(seq, 0, budget));
  return Value(Dictionary{{"Status", Value("Success")},
                          {"Diagnostics", Value(Dictionary{{"IORegistry", Value(std::move(roots))}})}});
}

// The registry whose encoding by `encode` is about targetBytes long: a
// sample of whole root trees (1 + 6 + 36 + 216 entries each) is sized and
// the entry count scaled to the target, then scaled once more at full size,
// where references and offsets of binary lists grow wider.
template <typename Encode>
Value registrySized(size_t targetBytes, Encode encode) {
  size_t entries = 4 * 259;
  for (int pass = 0; pass < 2; ++pass) {
    size_t bytes = encode(registry(entries)).value().size();
    // Multiplying before dividing keeps precision: if 1036 entries encode to 1,000,000 bytes, then
    // 1036 × 5,242,880 / 1,000,000 = 5431 entries, and the second pass measures again at that
    // size.
    entries = entries * targetBytes / bytes;
  }
  return registry(entries);
}

}  // namespace

Value MakeIORegistry(size_t targetBytes) { return registrySized(targetBytes, plistx::EncodeBinary); }

Value MakeFlatDictionary(size_t items) {
  std::vector<Dictionary::value_type> entries;
  entries.reserve(items);
  for (size_t i = 0; i < items; ++i) {
    std::string key = "Property" + std::to_string(i);
    switch (i % 3) {
      // Kinds rotate by i % 3: numbers, strings, booleans. The booleans alternate, so i = 2 gives
      // true and i = 5 gives false.
      case 0: entries.emplace_back(key, Value(static_cast<int64_t>(i))); break;
      case 1: entries.emplace_back(key, Value("value " + std::to_string(i))); break;
      default: entries.emplace_back(key, Value(i % 2 == 0)); break;
    }
  }
  // The keys are built in numeric order, and that is not byte order ("Property10" sorts before
  // "Property2" bytewise), so they are passed to FromUnsorted.
  return Value(Dictionary::FromUnsorted(std::move(entries)));
}

const std::vector<uint8_t>& IORegistryBinary() {
  // Built on the first call only; later calls return the same vector.
  static const std::vector<uint8_t> bytes = plistx::EncodeBinary(MakeIORegistry(kTargetBytes)).value();
  return bytes;
}

const std::string& IORegistryXML() {
  // This tree is sized with the XML encoder itself, so it has a different entry count from the
  // binary fixture, though both are about 5 MB.
  static const std::string text =
      plistx::EncodeXML(registrySized(kTargetBytes, plistx::EncodeXML)).value();
  return text;
}

}  // namespace bench
