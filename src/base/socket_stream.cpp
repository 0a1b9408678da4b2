/*
 * Implements Stream over a non-blocking socket. Each Read and Write first waits in poll, bounded
 * by the deadline read under a mutex, then makes the system call and retries on EAGAIN or EINTR.
 * Close only shuts the socket down so that a waiter wakes, and the destructor releases the
 * descriptor. Failed system calls carry their errno as a SystemError payload.
 */
#include "base/socket_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {

const Error ErrEOF = Error::Sentinel("EOF");
const Error ErrUnexpectedEOF = Error::Sentinel("unexpected EOF");
const Error ErrClosed = Error::Sentinel("use of closed connection");

Error TimeoutError(const std::string& operation) { return Error::Timeout(operation + ": i/o timeout"); }

namespace {

Error errnoError(const std::string& operation, int err) {
  return Error::WithPayload(operation + ": " + std::strerror(err), SystemError{err});
}

int remainingMillis(const Deadline& deadline) {
  // With no deadline, -1 makes poll wait without limit.
  if (!deadline) return -1;
  // duration_cast truncates, so 2.7 ms left gives 2, and the rounding below makes it 3.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  // A deadline that has already passed yields 0, which waitReady turns into a time-out instead of
  // polling.
  if (left <= 0) return 0;
  // Round up so that a wait never ends just before the deadline.
  return static_cast<int>(left) + 1;
}

void setNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  // recv and send must not block; all waiting happens in poll, where the deadline and Close can
  // end it.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

SocketStream::SocketStream(int fd) : m_fd(fd) { setNonBlocking(m_fd); }

SocketStream::~SocketStream() {
  Close();
  ::close(m_fd);
}

void SocketStream::Close() {
  if (m_closed.exchange(true)) return;
  // shutdown() wakes a poll() blocked in another thread; the descriptor
  // itself is released in the destructor so that it cannot be reused while
  // that thread still holds it.
  ::shutdown(m_fd, SHUT_RDWR);
}

void SocketStream::SetDeadline(Deadline deadline) {
  std::lock_guard lock(m_deadlineMutex);
  m_deadline = deadline;
}

Status SocketStream::waitReady(short events, const char* operation) {
  for (;;) {
    // The deadline is read again on each pass, so a SetDeadline from another thread applies at the
    // next wake-up.
    if (m_closed) return ErrClosed;
    Deadline deadline;
    {
      std::lock_guard lock(m_deadlineMutex);
      deadline = m_deadline;
    }
    const int wait = remainingMillis(deadline);
    if (wait == 0) return TimeoutError(operation);
    pollfd pfd{m_fd, events, 0};
    const int rc = ::poll(&pfd, 1, wait);
    // Any revents counts as ready, including the error and hang-up that shutdown causes; the
    // following recv or send then reports the real outcome.
    if (rc > 0) return Ok();
    if (rc < 0 && errno != EINTR) return errnoError(operation, errno);
  }
}

Result<size_t> SocketStream::Read(std::span<uint8_t> buf) {
  if (buf.empty()) return size_t{0};
  for (;;) {
    TRY(waitReady(POLLIN, "read"));
    const ssize_t n = ::recv(m_fd, buf.data(), buf.size(), 0);
    if (n > 0) return static_cast<size_t>(n);
    // Zero bytes means the peer ended or Close shut the socket; the flag decides which error is
    // returned.
    if (n == 0) return m_closed ? ErrClosed : ErrEOF;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    // After Close, a failing call reports ErrClosed rather than its errno.
    if (m_closed) return ErrClosed;
    return errnoError("read", errno);
  }
}

Status SocketStream::Write(std::span<const uint8_t> data) {
  while (!data.empty()) {
    TRY(waitReady(POLLOUT, "write"));
    const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      // A partial send shrinks the span, and the loop waits again for the rest.
      data = data.subspan(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (m_closed) return ErrClosed;
    return errnoError("write", errno);
  }
  return Ok();
}

Status ReadFull(Stream& stream, std::span<uint8_t> buf) {
  size_t got = 0;
  while (got < buf.size()) {
    auto n = stream.Read(buf.subspan(got));
    if (!n.ok()) {
      // Only an EOF after some bytes becomes ErrUnexpectedEOF. An EOF before the first byte, and
      // every other error, passes through unchanged.
      if (got > 0 && Is(n.error(), ErrEOF)) return ErrUnexpectedEOF;
      return n.error();
    }
    got += *n;
  }
  return Ok();
}

namespace {

// Finishes a non-blocking connect() within the time-out.
Result<std::unique_ptr<Stream>> finishConnect(int fd, int rc, const std::string& what,
                                              std::chrono::milliseconds timeout) {
  // EINPROGRESS means the connect continues in the background; any other failure is final. Each
  // failure path closes fd.
  if (rc < 0 && errno != EINPROGRESS) {
    int err = errno;
    ::close(fd);
    return errnoError("dial " + what, err);
  }
  if (rc < 0) {
    pollfd pfd{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      ::close(fd);
      return TimeoutError("dial " + what);
    }
    int err = 0;
    socklen_t len = sizeof err;
    // A socket that becomes writable after a pending connect may still have failed; SO_ERROR holds
    // the connect's result.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      ::close(fd);
      return errnoError("dial " + what, err);
    }
  }
  return std::unique_ptr<Stream>(std::make_unique<SocketStream>(fd));
}

}  // namespace

Result<std::unique_ptr<Stream>> DialUnix(const std::string& path, std::chrono::milliseconds timeout) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return Error("dial unix " + path + ": path too long");
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errnoError("dial unix " + path, errno);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  return finishConnect(fd, rc, "unix " + path, timeout);
}

Result<std::unique_ptr<Stream>> DialTCP(const std::string& hostPort, std::chrono::milliseconds timeout) {
  // Splitting at the last colon lets "[::1]:62078" give host "[::1]", whose brackets are then
  // removed.
  const auto colon = hostPort.rfind(':');
  if (colon == std::string::npos) return Error("dial tcp " + hostPort + ": missing port in address");
  std::string host = hostPort.substr(0, colon);
  const std::string port = hostPort.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // An empty host, as in ":8080", dials 127.0.0.1.
  if (int rc = ::getaddrinfo(host.empty() ? "127.0.0.1" : host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return Error("dial tcp " + hostPort + ": " + gai_strerror(rc));
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
  // Only the first resolved address is tried.
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errnoError("dial tcp " + hostPort, errno);
  int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
  return finishConnect(fd, rc, "tcp " + hostPort, timeout);
}

Result<std::unique_ptr<Stream>> Dial(const std::string& network, const std::string& address,
                                     std::chrono::milliseconds timeout) {
  if (network == "unix") return DialUnix(address, timeout);
  if (network == "tcp" || network == "tcp4" || network == "tcp6") return DialTCP(address, timeout);
  return Error("dial " + network + " " + address + ": unknown network " + network);
}

}  // namespace base
