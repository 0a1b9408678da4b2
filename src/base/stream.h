// Byte streams with deadlines. Every read and write waits at most until the
// stream's deadline (an absolute steady-clock time); Close() may be called
// from another thread to end a blocked read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "base/time_budget.h"

namespace base {

using Deadline = std::optional<Clock::time_point>;

// The end of the stream was reached before anything was read ("EOF").
extern const Error ErrEOF;
// The stream ended in the middle of a read that needed more bytes.
extern const Error ErrUnexpectedEOF;
// The stream was used after Close().
extern const Error ErrClosed;

// The error a read or write gets when its deadline passes; IsTimeout() is
// true for it.
Error TimeoutError(const std::string& operation);

class Stream {
 public:
  virtual ~Stream() = default;

  // Reads up to buf.size() bytes, at least one; ErrEOF at the end.
  virtual Result<size_t> Read(std::span<uint8_t> buf) = 0;
  // Writes all of data.
  virtual Status Write(std::span<const uint8_t> data) = 0;
  // Ends the stream; a read blocked in another thread returns. Idempotent.
  virtual void Close() = 0;
  // Sets (or, with nullopt, clears) the deadline for later reads and writes.
  virtual void SetDeadline(Deadline deadline) = 0;
};

// Reads exactly buf.size() bytes: ErrUnexpectedEOF when the stream ends part
// way, ErrEOF when it ends before the first byte.
Status ReadFull(Stream& stream, std::span<uint8_t> buf);

// A deadline `timeout` from now, or the end of the thread's time budget
// when that comes first (time_budget.h).
inline Deadline After(std::chrono::milliseconds timeout) {
  const Clock::time_point own = Clock::now() + timeout;
  const std::optional<Clock::time_point> budgetEnd = BudgetEnd();
  return budgetEnd && *budgetEnd < own ? *budgetEnd : own;
}

// Sets a deadline and clears it again when the guard goes out of scope, on
// every path.
class DeadlineGuard {
 public:
  DeadlineGuard(Stream& stream, std::chrono::milliseconds timeout) : m_stream(stream) {
    m_stream.SetDeadline(After(timeout));
  }
  ~DeadlineGuard() { m_stream.SetDeadline(std::nullopt); }
  DeadlineGuard(const DeadlineGuard&) = delete;
  DeadlineGuard& operator=(const DeadlineGuard&) = delete;

 private:
  Stream& m_stream;
};

}  // namespace base
