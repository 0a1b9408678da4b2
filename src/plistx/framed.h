// Length-prefixed property-list messages as lockdownd and the device
// services speak them: a 4-byte big-endian length, then an XML or binary
// property list whose root is a dictionary.
#pragma once

#include "base/result.h"
#include "base/stream.h"
#include "plistx/value.h"

namespace plistx {

// The largest payload a received frame may announce (64 MiB).
inline constexpr uint32_t kMaxFrame = 64u * 1024 * 1024;

// Encodes value as XML, prefixes its length and writes both in one write.
// Encoding failure: "encode plist: <cause>".
base::Status WriteFramed(base::Stream& stream, const Value& value);

// Reads one frame: refuses lengths above kMaxFrame with "plist message of %d
// bytes exceeds limit" before reading the payload, then decodes it.
base::Result<Dictionary> ReadFramed(base::Stream& stream);

}  // namespace plistx
