// The statements that write and read one inspection's rows, outside any
// transaction: Store wraps each in its own. The benchmarks fill a large
// store through InsertInspection in bigger transactions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "history/database.h"
#include "history/inspection.h"

namespace history {

// Writes every row of one inspection with its capture already compressed;
// returns its new ID.
base::Result<int64_t> InsertInspection(Database& db, const Inspection& inspection,
                                       std::span<const uint8_t> packedCapture);

// The listings of the inspections found by a normalised key, newest first.
base::Result<std::vector<Listing>> SelectListings(Database& db, std::string_view key, int64_t limit);

// One inspection with its capture (still compressed, with its size); none
// when there is no such ID.
struct StoredInspection {
  Inspection Record;
  std::vector<uint8_t> PackedCapture;
  int64_t CaptureSize = 0;
};
base::Result<std::optional<StoredInspection>> SelectInspection(Database& db, int64_t id);

// The ID of the newest inspection with this device identity before (time,
// id); none when there is none.
base::Result<std::optional<int64_t>> SelectPreviousID(Database& db, std::string_view device, int64_t timeNs,
                                                      int64_t id);

// A time as the store keeps it: nanoseconds since 1970-01-01 UTC.
int64_t StoredTime(inspect::Time time);
inspect::Time TimeOfStored(int64_t nanoseconds);

}  // namespace history
