// Reader of binary property lists.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "plistx/value.h"

namespace plistx {

// Decodes a "bplist00" list. Integers of 1, 2 and 4 bytes read as uint8,
// uint16 and uint32, of 8 bytes as int64, of 16 bytes as uint64 (when the
// value fits). Fails on reference cycles, offsets or counts that leave the
// input, nesting deeper than kMaxDepth and lists that share objects so much
// that they would expand far beyond their own size.
base::Result<Value> DecodeBinary(std::span<const uint8_t> bytes);

}  // namespace plistx
