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
// input, nesting deeper than kMaxDepth and lists that would take more memory
// than kMaxBinaryExpansion times their size or kMaxDecodedBytes, whichever
// is less ("bplist: list expands far beyond its own size"). Running out of
// memory is an error too, never an exception.
base::Result<Value> DecodeBinary(std::span<const uint8_t> bytes);

// The same within a budget of its own: the decoded values may take about
// budget bytes at most, counted before anything is allocated.
base::Result<Value> DecodeBinary(std::span<const uint8_t> bytes, uint64_t budget);

}  // namespace plistx
