/*
 * Wraps zlib's one-shot compress2 and uncompress2 so that captures are packed and unpacked as
 * whole buffers.
 */
#include "history/compress.h"

#include <zlib.h>

#include <string>

#include "inspect/capture/capture.h"

namespace history {

base::Result<std::vector<uint8_t>> Compress(std::span<const uint8_t> bytes) {
  // compressBound is zlib's worst case for this input, so compress2 cannot run out of room. It
  // overwrites length with the size it actually used, which the resize below applies.
  uLongf length = compressBound(bytes.size());
  std::vector<uint8_t> packed(length);
  const int result = compress2(packed.data(), &length, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) return base::Error("compress capture: zlib error " + std::to_string(result));
  packed.resize(length);
  return packed;
}

base::Result<std::vector<uint8_t>> Decompress(std::span<const uint8_t> packed, uint64_t size) {
  // Checked before allocating, so a bad stored size never reserves memory.
  if (size > inspect::kMaxCaptureBytes) return base::Error("capture too large: " + std::to_string(size) + " bytes");
  std::vector<uint8_t> bytes(size);
  uLongf length = size;
  uLong consumed = packed.size();
  // uncompress2 reports how much input it used, so bytes after the stream
  // are caught as damage too.
  const int result = uncompress2(bytes.data(), &length, packed.data(), &consumed);
  // A stream holding fewer bytes leaves length short. A stream holding more fills the buffer, and
  // zlib then reports Z_BUF_ERROR.
  if (result != Z_OK || length != size || consumed != packed.size()) {
    return base::Error("capture damaged: its compressed bytes do not unpack to " + std::to_string(size) + " bytes");
  }
  return bytes;
}

}  // namespace history
