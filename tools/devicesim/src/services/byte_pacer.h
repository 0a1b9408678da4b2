// Holds a writer to a number of bytes per second, as a slow link (USB 2.0,
// Wi-Fi) would: each chunk waits until the bytes sent so far are due.
#pragma once

#include <cstddef>

#include "base/stream.h"

namespace devicesim {

class BytePacer {
 public:
  // 0 bytes per second: no limit.
  explicit BytePacer(int bytesPerSecond) : m_rate(bytesPerSecond) {}

  // Writes data in slices, waiting before each as the rate requires.
  base::Status Write(base::Stream& stream, std::span<const uint8_t> data);

 private:
  void waitFor(size_t bytes);

  int m_rate;
  base::Clock::time_point m_next{};  // when the next slice may go
};

}  // namespace devicesim
