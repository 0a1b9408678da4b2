// How inspections are found again: by the keys a person types (serial,
// IMEI, UDID, ECID) and by the one identity that says two inspections are
// of the same phone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/inspection.h"

namespace history {

// A key as the store compares it: without surrounding white space, in
// upper case, without a "0x" before hexadecimal digits. "0x1f5dacdcc99396 "
// and "1F5DACDCC99396" are the same key.
std::string NormalizedKey(std::string_view key);

// The keys an inspection is found by, normalised, each once: UDID, serial,
// IMEIs, and the ECID in hexadecimal (as the report shows it), in
// decimal (as lockdown reports it) and as the 16 hexadecimal digits that
// a UDID of an A12 or later phone holds.
std::vector<std::string> SearchKeys(const DeviceKeys& device);

// The device an inspection is of, for finding its earlier inspections:
// "ecid:<ECID>", else "serial:<serial>", else empty (no earlier inspection
// can be told to be of the same phone).
std::string DeviceIdentity(const DeviceKeys& device);

// Text as both stores keep it alike: valid UTF-8 (a malformed byte becomes
// U+FFFD) without NUL characters (PostgreSQL refuses them; they become
// U+FFFD too).
std::string StoredText(std::string_view text);

}  // namespace history
