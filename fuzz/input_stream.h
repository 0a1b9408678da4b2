// A stream for fuzz targets: its reads hand out the fuzz input, then EOF;
// its writes vanish. The code under test thus meets the input as a peer's
// bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/stream.h"

namespace fuzzing {

class InputStream : public base::Stream {
 public:
  InputStream(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
  base::Result<size_t> Read(std::span<uint8_t> buf) override {
    if (m_left == 0) return base::ErrEOF;
    const size_t n = std::min(buf.size(), m_left);
    std::memcpy(buf.data(), m_data, n);
    m_data += n;
    m_left -= n;
    return n;
  }
  base::Status Write(std::span<const uint8_t>) override { return base::Ok(); }
  void Close() override {}
  void SetDeadline(base::Deadline) override {}

 private:
  const uint8_t* m_data;
  size_t m_left;
};

}  // namespace fuzzing
