#include "services/byte_pacer.h"
#include "served_delay.h"

#include <algorithm>
#include <thread>

namespace devicesim {

namespace {

constexpr size_t kSlice = 16 * 1024;
constexpr auto kIdle = std::chrono::milliseconds(100);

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

// Each slice may go once the slices before it are due. After a pause longer
// than kIdle (the link was idle between replies) the schedule starts anew,
// so a pause earns no burst; a shorter lag (the time writing takes) is made
// up, which keeps the average at the rate.
void BytePacer::waitFor(size_t bytes) {
  auto now = base::Clock::now();
  if (m_next + kIdle < now) m_next = now;
  if (m_next > now) {
    std::this_thread::sleep_until(m_next);
    AddServedDelay(m_next - now);
  }
  m_next += std::chrono::duration_cast<base::Clock::duration>(std::chrono::duration<double>(double(bytes) / m_rate));
}

}  // namespace devicesim
