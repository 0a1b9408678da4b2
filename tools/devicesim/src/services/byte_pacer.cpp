#include "services/byte_pacer.h"

#include <algorithm>
#include <thread>

namespace devicesim {

namespace {

constexpr size_t kSlice = 16 * 1024;

}  // namespace

base::Status BytePacer::Write(base::Stream& stream, std::span<const uint8_t> data) {
  if (m_rate <= 0) return stream.Write(data);
  while (!data.empty()) {
    size_t n = std::min(kSlice, data.size());
    waitFor(n);
    TRY(stream.Write(data.first(n)));
    data = data.subspan(n);
  }
  return base::Ok();
}

// The link is idle between replies, so the clock starts anew when the
// pacer has caught up with the bytes already sent.
void BytePacer::waitFor(size_t bytes) {
  auto now = base::Clock::now();
  auto due = [&](uint64_t sent) {
    return m_start +
           std::chrono::duration_cast<base::Clock::duration>(std::chrono::duration<double>(double(sent) / m_rate));
  };
  if (m_sent == 0 || due(m_sent) < now) {
    m_start = now;
    m_sent = 0;
  }
  m_sent += bytes;
  std::this_thread::sleep_until(due(m_sent));
}

}  // namespace devicesim
