// The overview of a connected device shown before any inspection: headline,
// key facts, battery, storage and iCloud, built from raw data without
// grading anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/checks/battery.h"
#include "inspect/collect/raw_data.h"
#include "inspect/checks/report.h"
#include "inspect/text/time.h"

namespace inspect {

// The storage breakdown, in bytes.
struct Storage {
  int64_t Total = 0;
  int64_t Free = 0;
  int64_t System = 0;
  int64_t Apps = 0;
  int64_t Photos = 0;
  bool HasApps = false;      // the app list was read, so Apps means something
  std::vector<Field> Info;   // facts about the storage chip
  std::vector<Field> Limits; // the storage controller's transfer limits

  // Total − Free − System − Apps − Photos, never below 0. Without an app
  // list the apps' usage is part of it.
  int64_t Other() const;
  bool operator==(const Storage&) const = default;
};

// One kind of data iCloud may sync.
struct SyncClass {
  std::string Name;    // localised
  bool On = false;     // synced with iCloud
  bool Known = false;  // the device reported this kind
  bool operator==(const SyncClass&) const = default;
};

struct ICloud {
  std::vector<SyncClass> Classes;  // always contacts, calendars, Safari, notes
  bool Backup = false;
  bool HasBackup = false;  // the backup setting was read
  Time LastBackup;         // zero when not read

  // iCloud is in use: backup on or any class synced.
  bool On() const;
  bool operator==(const ICloud&) const = default;
};

// True when icloud is present and in use.
inline bool ICloudOn(const std::optional<ICloud>& icloud) { return icloud && icloud->On(); }

struct Overview {
  std::string Lang;
  inspect::Summary Summary;
  // The ten key facts: iOS version, serial number, IMEI, IMEI 2, model
  // identifier, part number, sales region, activation, Activation Lock and
  // manufacture date, always all ten and in this order; values may be empty.
  std::vector<Field> Fields;
  int64_t StorageTotal = 0;  // bytes; 0 when not read
  int64_t StorageFree = 0;   // bytes; 0 when not read
  std::optional<inspect::Battery> Battery;
  std::optional<inspect::Storage> Storage;
  std::optional<inspect::ICloud> ICloud;
  std::vector<Section> Sections;
};

// The overview of raw at now in lang. Pure, like Analyze: the window calls
// it again with the same raw data and time when the language changes.
Overview Describe(const RawData& raw, Time now, std::string_view lang);

// The storage breakdown and the storage chip's facts; none when neither a
// total nor any chip fact was read.
std::optional<Storage> parseStorage(std::string_view lang, const RawData& raw);

// The iCloud sync classes and backup state; none when no class and no
// backup setting was read.
std::optional<ICloud> parseICloud(std::string_view lang, const RawData& raw);

}  // namespace inspect
