/*
 * Opens listening sockets on loopback TCP or a Unix socket and hands out accepted connections as
 * SocketStream. Accept waits in poll on both the listening socket and a self-pipe. Close sets the
 * closed flag and writes one byte to that pipe, which wakes a blocked Accept so it returns
 * ErrClosed.
 */
#include "base/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {

namespace {
Error errnoError(const std::string& operation, int err) { return Error(operation + ": " + std::strerror(err)); }
}  // namespace

Listener::Listener(int fd, std::string unixPath, uint16_t port)
    : m_fd(fd), m_unixPath(std::move(unixPath)), m_port(port) {
  // The self-pipe lets Close wake an Accept that is blocked in poll in another thread.
  if (::pipe2(m_wakePipe, O_CLOEXEC) != 0) m_wakePipe[0] = m_wakePipe[1] = -1;
}

Listener::~Listener() {
  Close();
  ::close(m_fd);
  ::close(m_wakePipe[0]);
  ::close(m_wakePipe[1]);
  if (!m_unixPath.empty()) ::unlink(m_unixPath.c_str());
}

Result<std::unique_ptr<Listener>> Listener::Unix(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, which the zeroed addr supplies; hence >= rather
  // than >.
  if (path.size() >= sizeof addr.sun_path) return Error("listen unix " + path + ": path too long");
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errnoError("listen unix " + path, errno);
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    int err = errno;
    ::close(fd);
    return errnoError("listen unix " + path, err);
  }
  return std::unique_ptr<Listener>(new Listener(fd, path, 0));
}

Result<std::unique_ptr<Listener>> Listener::Loopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errnoError("listen tcp", errno);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  // getsockname reads back the port the kernel chose, so Loopback(0) reports the real port.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    int err = errno;
    ::close(fd);
    return errnoError("listen tcp 127.0.0.1:" + std::to_string(port), err);
  }
  return std::unique_ptr<Listener>(new Listener(fd, "", ntohs(addr.sin_port)));
}

std::string Listener::Address() const {
  return m_unixPath.empty() ? "127.0.0.1:" + std::to_string(m_port) : m_unixPath;
}

Result<std::unique_ptr<SocketStream>> Listener::Accept() {
  for (;;) {
    if (m_closed) return ErrClosed;
    pollfd pfds[2] = {{m_fd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    int rc = ::poll(pfds, 2, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return errnoError("accept", errno);
    }
    // After a wake-up the closed flag decides the result, whichever descriptor became ready.
    if (m_closed) return ErrClosed;
    if (!(pfds[0].revents & POLLIN)) continue;
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // These errors leave the listener usable (a signal, a spurious wake-up, or a client that
      // gave up before accept), so the loop waits again.
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return errnoError("accept", errno);
    }
    return std::make_unique<SocketStream>(fd);
  }
}

void Listener::Close() {
  // exchange turns a second call into a no-op, so at most one byte is written to the pipe.
  if (m_closed.exchange(true)) return;
  char byte = 0;
  [[maybe_unused]] auto n = ::write(m_wakePipe[1], &byte, 1);
}

}  // namespace base
