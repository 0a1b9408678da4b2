// tarnwick-devicesim: runs the simulated usbmuxd with simulated iPhones
// until it is stopped (SIGINT, SIGTERM, "stop" on standard input, or a
// profile's fault).
//
//   tarnwick-devicesim --listen unix:/tmp/x.sock --profile profiles/clean-iphone15 …
//   tarnwick-devicesim --listen tcp:127.0.0.1:0 --all-profiles --realistic
//
// It prints "attached …" per phone, then "listening on …" and the value for
// USBMUXD_SOCKET_ADDRESS once every phone is there.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "realistic_timing.h"
#include "simulator.h"

namespace {

constexpr const char* kUsage =
    "usage: tarnwick-devicesim --listen unix:PATH|tcp:127.0.0.1:PORT [--profile DIR]... [--all-profiles [DIR]]\n"
    "                          [--realistic]\n"
    "  --listen        where the simulated usbmuxd listens (port 0 picks a free port)\n"
    "  --profile       a phone to attach: a profile folder (or its device.plist); repeatable\n"
    "  --all-profiles  attach every profile in DIR (default: the shipped profiles)\n"
    "  --realistic     per-request latency and USB 2.0 transfer speed, for demos and benchmarks\n"
    "Commands on standard input: attach DIR, detach UDID, swap UDID KIT..., list, stop.\n"
    "  swap            unplug the phone, fit the named parts of its profile's Swaps, plug it in again\n";

struct Options {
  std::string listen;
  std::vector<std::string> profiles;
  std::vector<std::string> profileDirs;
  bool realistic = false;
};

bool parseArgs(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc && argv[i + 1][0] != '-';
    if (arg == "--listen" && hasValue) {
      options.listen = argv[++i];
    } else if (arg == "--profile" && hasValue) {
      options.profiles.push_back(argv[++i]);
    } else if (arg == "--all-profiles") {
      options.profileDirs.push_back(hasValue ? argv[++i] : devicesim::ShippedProfilesDir());
    } else if (arg == "--realistic") {
      options.realistic = true;
    } else {
      return false;
    }
  }
  return !options.listen.empty();
}

base::Result<std::vector<devicesim::Profile>> loadAll(const Options& options) {
  std::vector<devicesim::Profile> all;
  for (const auto& dir : options.profileDirs) {
    for (auto& profile : TRY(devicesim::LoadProfiles(dir))) all.push_back(std::move(profile));
  }
  for (const auto& folder : options.profiles) all.push_back(TRY(devicesim::LoadProfile(folder)));
  if (options.realistic) {
    for (auto& profile : all) devicesim::ApplyRealisticTiming(profile.faults);
  }
  return all;
}

void attach(devicesim::Simulator& sim, devicesim::Profile profile) {
  const std::string name = profile.name;
  auto id = sim.Attach(std::move(profile));
  if (id.ok()) {
    std::printf("attached %s as device %u\n", name.c_str(), *id);
  } else {
    std::fprintf(stderr, "tarnwick-devicesim: %s\n", id.error().Text().c_str());
  }
  std::fflush(stdout);
}

// "swap UDID KIT...": a repair between two attachments.
void swap(devicesim::Simulator& sim, const std::string& args) {
  std::istringstream words(args);
  std::string udid;
  words >> udid;
  std::vector<std::string> kits;
  for (std::string kit; words >> kit;) kits.push_back(kit);
  auto id = sim.SwapParts(udid, kits);
  if (!id.ok()) {
    std::fprintf(stderr, "tarnwick-devicesim: %s\n", id.error().Text().c_str());
    return;
  }
  std::string fitted;
  for (const std::string& kit : kits) fitted += (fitted.empty() ? "" : " ") + kit;
  std::printf("swapped %s on %s, attached again as device %u\n", fitted.c_str(), udid.c_str(), *id);
}

// Reads commands until "stop" or the end of standard input; at the end of
// input the simulator keeps running (it may have been started with </dev/null).
void commandLoop(devicesim::Simulator& sim, bool realistic) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (command == "stop") {
      sim.RequestStop();
      return;
    } else if (command == "detach") {
      std::printf(sim.Detach(arg) ? "detached %s\n" : "no device %s\n", arg.c_str());
    } else if (command == "attach") {
      auto profile = devicesim::LoadProfile(arg);
      if (!profile.ok()) {
        std::fprintf(stderr, "tarnwick-devicesim: %s\n", profile.error().Text().c_str());
        continue;
      }
      if (realistic) devicesim::ApplyRealisticTiming(profile->faults);
      attach(sim, std::move(*profile));
    } else if (command == "swap") {
      swap(sim, arg);
    } else if (command == "list") {
      for (const auto& udid : sim.Attached()) std::printf("%s\n", udid.c_str());
    } else if (!command.empty()) {
      std::fprintf(stderr, "tarnwick-devicesim: unknown command %s\n", command.c_str());
    }
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseArgs(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto profiles = loadAll(options);
  if (!profiles.ok()) {
    std::fprintf(stderr, "tarnwick-devicesim: %s\n", profiles.error().Text().c_str());
    return 1;
  }
  // Signals are taken by one thread with sigwait, so block them everywhere
  // before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  devicesim::Simulator sim;
  if (auto started = sim.Start(options.listen); !started.ok()) {
    std::fprintf(stderr, "tarnwick-devicesim: %s\n", started.error().Text().c_str());
    return 1;
  }
  // Every phone is there before the address is announced, so a script that
  // waits for that line finds them all.
  for (auto& profile : *profiles) attach(sim, std::move(profile));
  std::printf("listening on %s\nUSBMUXD_SOCKET_ADDRESS=%s\n", sim.ListenAddress().c_str(), sim.Address().c_str());
  std::fflush(stdout);

  std::thread([&sim, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.RequestStop();
  }).detach();
  std::thread([&sim, realistic = options.realistic] { commandLoop(sim, realistic); }).detach();
  sim.WaitUntilStopped();
  sim.Stop();
  std::printf("stopped\n");
  std::fflush(stdout);
  // The helper threads may still be blocked on signals or input.
  std::_Exit(0);
}
