// Property-list encoding and decoding: binary ("bplist00") and XML readers,
// a compact XML writer (no indentation) and a binary writer that runs in
// linear time. Decoders meet hostile input with an error, never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "plistx/value.h"

namespace plistx {

// Decodes a binary or XML property list of any root kind.
base::Result<Value> DecodeValue(std::span<const uint8_t> bytes);

// Decodes a property list whose root must be a dictionary. Failures read
// "decode plist: <cause>" or "plist root is not a dictionary".
base::Result<Dictionary> Decode(std::span<const uint8_t> bytes);

// XML property list, UTF-8, without indentation.
base::Result<std::string> EncodeXML(const Value& value);

// Binary property list ("bplist00").
base::Result<std::vector<uint8_t>> EncodeBinary(const Value& value);

}  // namespace plistx
