// The history store with 100,000 inspections in it, in SQLite and on a
// PostgreSQL server (a throwaway one on a Unix socket, with fsync on, as a
// real server keeps it):
//
//   BM_Record/<store>    records one inspection (goal: under 20 ms)
//   BM_Find/<store>      lists one device's inspections by serial (goal: under 5 ms)
//   BM_Previous/<store>  finds and loads a device's previous inspection
//   BM_Size/<store>      bytes stored per inspection (counter bytes_per_inspection)
//
// Every inspection is the simulator's clean iPhone 15 as a real inspection
// records it: its report's checks, battery, part serials and compressed
// capture. 25,000 phones with four inspections each fill a store; the fill
// goes through the store's own insert in transactions of 1,000 and takes a
// few minutes.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "device/device.h"
#include "history/compress.h"
#include "history/from_report.h"
#include "history/rows.h"
#include "history/sqlite_database.h"
#include "history/postgres_database.h"
#include "history/store.h"
#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "lockdown/pairing.h"
#include "locales/messages.h"
#include "pg_server.h"
#include "profile.h"
#include "simulator.h"
#include "usbmux/usbmux.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhones = 25'000;
constexpr int kInspectionsEach = 4;
constexpr int kPerTransaction = 1'000;

[[noreturn]] void die(const std::string& what) {
  fmt::print(stderr, "history_bench: {}\n", what);
  std::exit(1);
}

template <typename T>
T must(base::Result<T> result, const char* what) {
  if (!result.ok()) die(std::string(what) + ": " + result.error().Text());
  return std::move(*result);
}

// The clean iPhone 15 read through the simulator, as an inspection records it.
history::Inspection sampleInspection() {
  const fs::path folder = fs::temp_directory_path() / fmt::format("history-bench-{}", ::getpid());
  fs::create_directories(folder);
  devicesim::Simulator sim;
  if (!sim.Start("unix:" + (folder / "usbmuxd.sock").string()).ok()) die("start the simulator");
  setenv("USBMUXD_SOCKET_ADDRESS", sim.Address().c_str(), 1);
  auto profile = must(devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/clean-iphone15"), "profile");
  const uint32_t id = must(sim.Attach(std::move(profile)), "attach");
  usbmux::Device dev;
  for (const usbmux::Device& d : must(usbmux::ListDevices(), "list devices")) {
    if (d.DeviceID == id) dev = d;
  }
  lockdown::Pairing pairing;
  if (!device::Pair(dev, pairing).ok()) die("pair");
  const inspect::RawData raw = must(inspect::Collect([dev] { return device::Open(dev); }), "collect");
  sim.Stop();
  fs::remove_all(folder);

  const inspect::Time now = std::chrono::system_clock::now();
  const inspect::Report report = inspect::Analyze(raw, now, "en");
  history::Inspection in = must(history::FromReport(report, raw), "record");
  in.Station = "desk-1";
  in.ProgramVersion = "0.1.0";
  // The part serials as the parts section lists them, under its labels.
  for (const inspect::Section& s : report.Sections) {
    if (s.Title != locales::In("en").SectionParts()) continue;
    for (const inspect::Field& f : s.Fields) in.Parts[f.Label] = f.Value;
  }
  return in;
}

// The sample as phone number `phone`'s inspection number `n`.
history::Inspection asPhone(const history::Inspection& sample, int phone, int n) {
  history::Inspection in = sample;
  const uint64_t ecid = 0x10000000000000ull + static_cast<uint64_t>(phone) * 7919;
  in.Device.ECID = fmt::format("{:X}", ecid);
  in.Device.UDID = fmt::format("00008120-{:016X}", ecid);
  in.Device.Serial = fmt::format("B{:09}", phone);
  in.Device.IMEI = fmt::format("35{:013}", phone);
  in.Time = inspect::Time(std::chrono::hours(480'000 + phone * kInspectionsEach + n));
  return in;
}

// kPhones × kInspectionsEach inspections through the store's own insert.
void fill(history::Database& db, const history::Inspection& sample) {
  const std::vector<uint8_t> packed = must(history::Compress(sample.Capture), "compress");
  int inTransaction = 0;
  for (int phone = 0; phone < kPhones; ++phone) {
    for (int n = 0; n < kInspectionsEach; ++n) {
      if (inTransaction == 0 && !db.BeginWrite().ok()) die("begin");
      must(history::InsertInspection(db, asPhone(sample, phone, n), packed), "insert");
      if (++inTransaction == kPerTransaction) {
        if (!db.Commit().ok()) die("commit");
        inTransaction = 0;
      }
    }
  }
  if (inTransaction > 0 && !db.Commit().ok()) die("commit");
  // Measured is a store in everyday use, not one still writing out a bulk
  // load: PostgreSQL would go on checkpointing a gigabyte in the background.
  const bool sqlite = db.Dialect() == history::Dialect::SQLite;
  if (!db.Run(sqlite ? "PRAGMA wal_checkpoint(TRUNCATE)" : "CHECKPOINT").ok()) die("checkpoint");
}

struct Filled {
  std::string name;
  std::unique_ptr<history::Store> store;
  std::unique_ptr<history::Database> raw;  // for the size
};

void benchRecord(benchmark::State& state, Filled* f, const history::Inspection* sample) {
  int phone = 0;
  for (auto _ : state) {
    auto id = f->store->Record(asPhone(*sample, phone++ % kPhones, kInspectionsEach));
    if (!id.ok()) state.SkipWithError(id.error().Text().c_str());
  }
}

void benchFind(benchmark::State& state, Filled* f) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> phones(0, kPhones - 1);
  for (auto _ : state) {
    auto found = f->store->Find(fmt::format("B{:09}", phones(random)));
    if (!found.ok() || found->size() < kInspectionsEach) state.SkipWithError("find");
  }
}

void benchPrevious(benchmark::State& state, Filled* f, const history::Inspection* sample) {
  std::mt19937 random(2);
  std::uniform_int_distribution<int> phones(0, kPhones - 1);
  for (auto _ : state) {
    auto previous = f->store->Previous(asPhone(*sample, phones(random), kInspectionsEach - 1));
    if (!previous.ok() || !previous->has_value()) state.SkipWithError("previous");
  }
}

void benchSize(benchmark::State& state, Filled* f) {
  int64_t bytes = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const bool sqlite = f->raw->Dialect() == history::Dialect::SQLite;
    if (sqlite && !f->raw->Run("PRAGMA wal_checkpoint(TRUNCATE)").ok()) state.SkipWithError("checkpoint");
    const char* sizeQuery = sqlite ? "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"
                                   : "SELECT pg_database_size(current_database())";
    auto size = f->raw->Run(sizeQuery);
    auto rows = f->raw->Run("SELECT COUNT(*) FROM inspections");
    if (!size.ok() || !rows.ok()) state.SkipWithError("size");
    bytes = history::IntAt(size->front(), 0);
    count = history::IntAt(rows->front(), 0);
  }
  state.counters["inspections"] = static_cast<double>(count);
  state.counters["bytes_per_inspection"] = static_cast<double>(bytes) / static_cast<double>(count);
}

Filled open(const std::string& name, const std::string& location, const history::Inspection& sample,
            base::Result<std::unique_ptr<history::Database>> raw) {
  Filled f{name, must(history::Store::Open(location), "open store"), must(std::move(raw), "open database")};
  const auto start = std::chrono::steady_clock::now();
  fill(*f.raw, sample);
  fmt::print(stderr, "{}: {} inspections stored in {:.0f} s\n", name, kPhones * kInspectionsEach,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The server's watchdog is a fork: before the simulator starts threads.
  auto server = must(history::testing::ThrowawayServer::Start({.durable = true}), "start PostgreSQL");
  const std::string url = must(server->NewDatabase(), "create database");
  const history::Inspection sample = sampleInspection();
  fmt::print(stderr, "one inspection: {} checks, {} parts, a capture of {} bytes\n", sample.Checks.size(),
             sample.Parts.size(), sample.Capture.size());

  char folder[] = "/tmp/history-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) die("mkdtemp");
  const std::string file = std::string(folder) + "/history.sqlite";

  std::vector<Filled> stores;
  stores.push_back(open("SQLite", file, sample, history::OpenSQLite(file)));
  stores.push_back(open("PostgreSQL", url, sample, history::OpenPostgreSQL(url)));
  for (Filled& f : stores) {
    benchmark::RegisterBenchmark(("BM_Find/" + f.name).c_str(), benchFind, &f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Previous/" + f.name).c_str(), benchPrevious, &f, &sample)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Record/" + f.name).c_str(), benchRecord, &f, &sample)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Size/" + f.name).c_str(), benchSize, &f)->Iterations(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stores.clear();
  server.reset();
  fs::remove_all(folder);
  return 0;
}
