/*
 * Sits between a host program and a usbmuxd socket, forwarding every byte while recording what the
 * host sends. Start binds the listening socket and runs acceptLoop on its own thread. Each
 * accepted connection gets a relay thread that dials upstream, copies the daemon's replies back on
 * a second thread, and parses the host's side in watchHost. After a Connect to the lockdown port,
 * watchLockdown records the plain lockdown requests until StartSession, then passes bytes through
 * unread. Counts, lockdown requests, open streams and relay threads share m_mutex, under which the
 * destructor sets m_stopping.
 */
#include "usbmux_tap.h"

#include "plistx/codec.h"

namespace testing_device {

namespace {

// lockdownd's port 62078 as usbmuxd's Connect carries it (bytes swapped).
constexpr int64_t kLockdownPortSwapped = 32498;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

// Reads one message of a header and a payload whose size the header gives.
bool readMessage(base::Stream& from, std::vector<uint8_t>& message, size_t headerSize, bool littleEndian) {
  message.resize(headerSize);
  if (!base::ReadFull(from, message).ok()) return false;
  const uint32_t n = littleEndian ? le32(message.data()) : be32(message.data());
  // The little-endian usbmux header counts itself in its length, so 300 means 284 payload bytes,
  // and a length below the header size means no payload; the big-endian lockdown header gives the
  // payload alone, so 300 means 300.
  const size_t payload = littleEndian ? (n < headerSize ? 0 : n - headerSize) : n;
  // Caps the payload at 64 MiB, so a bad length ends the relay instead of allocating that much
  // memory.
  if (payload > (64u << 20)) return false;
  message.resize(headerSize + payload);
  return base::ReadFull(from, std::span(message).subspan(headerSize)).ok();
}

// Copies until a read or a write is not ok; the caller closes the other side afterwards.
void copyAll(base::Stream& from, base::Stream& to) {
  uint8_t buf[16384];
  for (;;) {
    auto n = from.Read(buf);
    if (!n.ok() || !to.Write(std::span(buf, *n)).ok()) return;
  }
}

}  // namespace

base::Result<std::unique_ptr<UsbmuxTap>> UsbmuxTap::Start(const std::string& path, const std::string& upstream) {
  std::unique_ptr<base::Listener> listener = TRY(base::Listener::Unix(path));
  std::unique_ptr<UsbmuxTap> tap(new UsbmuxTap(std::move(listener), upstream));
  tap->m_acceptThread = std::thread([t = tap.get()] { t->acceptLoop(); });
  return tap;
}

UsbmuxTap::UsbmuxTap(std::unique_ptr<base::Listener> listener, std::string upstream)
    : m_listener(std::move(listener)), m_upstream(std::move(upstream)) {}

// Closing the listener makes Accept fail so the accept thread can be joined. Under the lock,
// m_stopping keeps late relays from registering, and closing every stream unblocks relays waiting
// in reads. The thread list is swapped out so the joins run without holding the mutex, which
// relays need in order to finish.
UsbmuxTap::~UsbmuxTap() {
  m_listener->Close();
  m_acceptThread.join();
  std::list<std::thread> relays;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (auto& stream : m_streams) stream->Close();
    relays.swap(m_relays);
  }
  for (auto& relay : relays) relay.join();
}

std::string UsbmuxTap::Address() const { return m_listener->Network() + "://" + m_listener->Address(); }

int UsbmuxTap::Count(const std::string& messageType) const {
  std::lock_guard lock(m_mutex);
  auto found = m_counts.find(messageType);
  return found == m_counts.end() ? 0 : found->second;
}

std::vector<plistx::Dictionary> UsbmuxTap::LockdownRequests() const {
  std::lock_guard lock(m_mutex);
  return m_lockdown;
}

void UsbmuxTap::acceptLoop() {
  for (;;) {
    auto host = m_listener->Accept();
    if (!host.ok()) return;
    std::shared_ptr<base::Stream> stream = std::move(*host);
    std::lock_guard lock(m_mutex);
    // A connection accepted while the destructor runs is dropped rather than given a relay thread
    // that nobody would join.
    if (m_stopping) return;
    m_streams.push_back(stream);
    m_relays.emplace_back([this, stream] { relay(stream); });
  }
}

void UsbmuxTap::relay(std::shared_ptr<base::Stream> host) {
  // Each host connection gets its own upstream connection; if dialling fails, the host side is
  // closed so the client sees the end.
  auto dialled = base::DialUnix(m_upstream, std::chrono::seconds(5));
  if (!dialled.ok()) {
    host->Close();
    return;
  }
  std::shared_ptr<base::Stream> daemon = std::move(*dialled);
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_streams.push_back(daemon);
  }
  // Replies flow on this thread. When they end, closing host wakes watchHost's read, and closing
  // daemon after watchHost returns ends this copy, so the join does not wait forever.
  std::thread answers([&] {
    copyAll(*daemon, *host);
    host->Close();
  });
  watchHost(*host, *daemon);
  daemon->Close();
  answers.join();
}

void UsbmuxTap::watchHost(base::Stream& host, base::Stream& daemon) {
  std::vector<uint8_t> message;
  while (readMessage(host, message, 16, true)) {
    auto request = plistx::Decode(std::span(message).subspan(16));
    // A payload that fails to decode, or that lacks a string MessageType, is counted under the
    // empty type.
    const std::string type = request.ok() ? plistx::String(plistx::Get(*request, "MessageType")).value_or("") : "";
    {
      std::lock_guard lock(m_mutex);
      ++m_counts[type];
    }
    if (!daemon.Write(message).ok()) return;
    // Only a Connect changes what follows, because after it the stream carries the device port's
    // own protocol instead of usbmux messages.
    if (type != "Connect") continue;
    if (plistx::Int(plistx::Get(*request, "PortNumber")) == kLockdownPortSwapped) {
      watchLockdown(host, daemon);
    } else {
      copyAll(host, daemon);
    }
    return;
  }
}

void UsbmuxTap::watchLockdown(base::Stream& host, base::Stream& daemon) {
  std::vector<uint8_t> message;
  // An undecodable frame is forwarded but not recorded, and it ends the parsing.
  while (readMessage(host, message, 4, false)) {
    auto request = plistx::Decode(std::span(message).subspan(4));
    if (request.ok()) {
      std::lock_guard lock(m_mutex);
      m_lockdown.push_back(*request);
    }
    if (!daemon.Write(message).ok()) return;
    // A session may turn the stream into TLS: relay the rest unread.
    if (!request.ok() || plistx::String(plistx::Get(*request, "Request")) == "StartSession") break;
  }
  copyAll(host, daemon);
}

}  // namespace testing_device
