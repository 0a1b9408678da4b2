/*
 * Reads profile folders from disk into Profile values. LoadProfile decodes device.plist, adds the
 * top-level keys of an optional data.plist to the same dictionary, and parses its Faults
 * dictionary into a Faults struct once. LoadProfiles finds every subfolder that holds a
 * device.plist and loads each one in path order.
 */
#include "profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plistx/codec.h"

namespace devicesim {

namespace fs = std::filesystem;

namespace {

base::Result<plistx::Dictionary> readPlistFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Error("read " + path.string() + ": cannot open");
  // The whole file is read into memory before decoding, and decoding errors are prefixed with the
  // file's path.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dict = plistx::Decode(bytes);
  if (!dict.ok()) return base::Wrap(dict.error(), path.string());
  return std::move(*dict);
}

std::string stringOr(const plistx::Dictionary& d, std::string_view key) {
  return plistx::String(plistx::Get(d, key)).value_or("");
}

int intOf(const plistx::Dictionary& d, std::string_view key) {
  return static_cast<int>(plistx::Int(plistx::Get(d, key)));
}

}  // namespace

Faults ReadFaults(const plistx::Dictionary& d) {
  Faults f;
  f.delayMillis = intOf(d, "DelayMillis");
  f.afcBytesPerSecond = intOf(d, "AFCBytesPerSecond");
  f.hangOn = stringOr(d, "HangOn");
  f.hangTimes = intOf(d, "HangTimes");
  f.holdOn = stringOr(d, "HoldOn");
  f.wrongReplyOn = stringOr(d, "WrongReplyOn");
  f.wrongReplyTimes = intOf(d, "WrongReplyTimes");
  f.closeMidFrameOn = stringOr(d, "CloseMidFrameOn");
  f.closeMidFrameTimes = intOf(d, "CloseMidFrameTimes");
  f.refuseConnects = intOf(d, "RefuseConnects");
  f.lockdownConnections = intOf(d, "LockdownConnections");
  // RefuseServiceConnects and RefuseServiceCode are read only when they are dictionaries, and each
  // entry maps a service name to an integer.
  if (const auto* perService = plistx::Dict(plistx::Get(d, "RefuseServiceConnects"))) {
    for (const auto& [name, count] : *perService) f.refuseServiceConnects[name.str()] = static_cast<int>(plistx::Int(count));
  }
  if (const auto* perService = plistx::Dict(plistx::Get(d, "RefuseServiceCode"))) {
    for (const auto& [name, code] : *perService) f.refuseServiceCode[name.str()] = static_cast<int>(plistx::Int(code));
  }
  f.detachOn = stringOr(d, "DetachOn");
  f.stopDaemonOn = stringOr(d, "StopDaemonOn");
  f.moverFails = plistx::Bool(plistx::Get(d, "MoverFails"));
  return f;
}

base::Result<Profile> LoadProfile(const std::string& folder) {
  fs::path dir(folder);
  // A path to a file, such as a device.plist, is replaced by its folder.
  if (fs::is_regular_file(dir)) dir = dir.parent_path();
  Profile profile;
  profile.name = fs::absolute(dir).lexically_normal().filename().string();
  // A path ending in a slash gives an empty file name; for "profiles/a/" the name is then taken
  // from the parent of the absolute "…/profiles/a/", which is "a".
  if (profile.name.empty()) profile.name = fs::absolute(dir).parent_path().filename().string();
  profile.dict = TRY(readPlistFile(dir / "device.plist"));
  if (fs::exists(dir / "data.plist")) {
    for (auto& [key, value] : TRY(readPlistFile(dir / "data.plist"))) {
      // A key present in both files fails the whole load rather than letting one file win.
      if (profile.dict.contains(key)) {
        return base::Error("profile " + profile.name + ": " + key.str() + " is in both device.plist and data.plist");
      }
      profile.dict.emplace(key, std::move(value));
    }
  }
  // Without a Faults dictionary, the profile keeps default-constructed Faults.
  if (const auto* faults = plistx::Dict(plistx::Get(profile.dict, "Faults"))) profile.faults = ReadFaults(*faults);
  return profile;
}

base::Result<std::vector<Profile>> LoadProfiles(const std::string& dir) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_directory() && fs::exists(entry.path() / "device.plist")) folders.push_back(entry.path());
  }
  // A failed listing is reported through ec by the iterator's constructor, which then yields no
  // entries, so the check can wait until after the loop.
  if (ec) return base::Error("read profiles " + dir + ": " + ec.message());
  std::sort(folders.begin(), folders.end());
  std::vector<Profile> profiles;
  // Sorting sibling paths orders them by folder name; the first profile that fails to load fails
  // the whole call.
  for (const auto& folder : folders) profiles.push_back(TRY(LoadProfile(folder.string())));
  return profiles;
}

// The folder is fixed when the simulator is built, from a build-time definition.
std::string ShippedProfilesDir() { return TARNWICK_DEVICESIM_PROFILES; }

}  // namespace devicesim
