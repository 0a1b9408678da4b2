// Feeds arbitrary bytes to the usbmuxd message reader as if the daemon had
// sent them: header checks and payload decoding must fail cleanly.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "base/socket_stream.h"
#include "usbmux/usbmux.h"

namespace {

// A stream over a byte buffer: reads hand out the buffer, then EOF.
class BufferStream : public base::Stream {
 public:
  BufferStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  base::Result<size_t> Read(std::span<uint8_t> buf) override {
    if (m_pos == m_size) return base::ErrEOF;
    size_t n = std::min(buf.size(), m_size - m_pos);
    std::copy(m_data + m_pos, m_data + m_pos + n, buf.begin());
    m_pos += n;
    return n;
  }
  base::Status Write(std::span<const uint8_t>) override { return base::Ok(); }
  void Close() override {}
  void SetDeadline(base::Deadline) override {}

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  usbmux::Conn conn(std::make_unique<BufferStream>(data, size));
  while (true) {
    auto message = conn.readMessage();
    if (!message.ok()) break;
    if (plistx::Get(*message, "Properties")) (void)usbmux::parseDevice(*message);
  }
  return 0;
}
