// Captures are kept compressed (zlib): about a third smaller.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace history {

// The zlib stream of bytes. Fails only when zlib does (out of memory).
base::Result<std::vector<uint8_t>> Compress(std::span<const uint8_t> bytes);

// The bytes of a zlib stream that holds exactly size bytes. Fails for a
// damaged stream, another size, or a size above inspect::kMaxCaptureBytes
// (a shared store's rows are not trusted to say how much memory to take).
base::Result<std::vector<uint8_t>> Decompress(std::span<const uint8_t> packed, uint64_t size);

}  // namespace history
