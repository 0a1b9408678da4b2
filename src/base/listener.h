// Listening sockets for the local peers the project runs itself (the device
// simulator and test doubles). They bind to loopback or a Unix socket only.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/socket_stream.h"

namespace base {

class Listener {
 public:
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Listens on a Unix socket at path (a stale socket file there is replaced).
  static Result<std::unique_ptr<Listener>> Unix(const std::string& path);
  // Listens on 127.0.0.1 at port (0 picks a free one).
  static Result<std::unique_ptr<Listener>> Loopback(uint16_t port);

  // Waits for the next connection; ErrClosed once Close() was called.
  Result<std::unique_ptr<SocketStream>> Accept();
  // Stops listening; a blocked Accept() returns. Idempotent.
  void Close();

  // "unix:/path" or "tcp:127.0.0.1:port"; the form USBMUXD_SOCKET_ADDRESS
  // takes is Network() + "://" + Address().
  std::string Network() const { return m_unixPath.empty() ? "tcp" : "unix"; }
  std::string Address() const;
  uint16_t Port() const { return m_port; }

 private:
  Listener(int fd, std::string unixPath, uint16_t port);
  int m_fd;
  int m_wakePipe[2];
  std::string m_unixPath;
  uint16_t m_port;
  std::atomic<bool> m_closed{false};
};

}  // namespace base
