// Streams over Unix-domain and TCP sockets, with poll() bounded by the
// remaining time to the deadline on every system call.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "base/stream.h"

namespace base {

// The payload of a failed system call's error: its errno, so that callers
// can say in the user's words what went wrong (As<SystemError>).
struct SystemError {
  int code = 0;
};

class SocketStream : public Stream {
 public:
  // Takes ownership of a connected socket.
  explicit SocketStream(int fd);
  ~SocketStream() override;

  Result<size_t> Read(std::span<uint8_t> buf) override;
  Status Write(std::span<const uint8_t> data) override;
  void Close() override;
  void SetDeadline(Deadline deadline) override;

  int fd() const { return m_fd; }

 private:
  // Waits until the socket is ready for `events` or the deadline passes.
  Status waitReady(short events, const char* operation);

  int m_fd;
  std::atomic<bool> m_closed{false};
  std::mutex m_deadlineMutex;
  Deadline m_deadline;
};

// Connects to a Unix-domain socket at path within the time-out.
Result<std::unique_ptr<Stream>> DialUnix(const std::string& path, std::chrono::milliseconds timeout);

// Connects to host:port over TCP within the time-out.
Result<std::unique_ptr<Stream>> DialTCP(const std::string& hostPort, std::chrono::milliseconds timeout);

// Connects by network name ("unix" or "tcp") and address.
Result<std::unique_ptr<Stream>> Dial(const std::string& network, const std::string& address,
                                     std::chrono::milliseconds timeout);

}  // namespace base
