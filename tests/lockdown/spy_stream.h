// A stream wrapper that records the deadlines set on it and can make reads
// fail, for checks that must not wait for real time-outs.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/stream.h"

namespace testing_lockdown {

struct SpyLog {
  std::vector<base::Deadline> deadlines;  // every SetDeadline, in order
  std::optional<base::Error> failReads;   // when set, every Read fails so
  int writes = 0;
};

class SpyStream : public base::Stream {
 public:
  SpyStream(std::unique_ptr<base::Stream> inner, std::shared_ptr<SpyLog> log)
      : m_inner(std::move(inner)), m_log(std::move(log)) {}

  base::Result<size_t> Read(std::span<uint8_t> buf) override {
    if (m_log->failReads) return *m_log->failReads;
    return m_inner->Read(buf);
  }
  base::Status Write(std::span<const uint8_t> data) override {
    ++m_log->writes;
    return m_inner->Write(data);
  }
  void Close() override { m_inner->Close(); }
  void SetDeadline(base::Deadline deadline) override {
    m_log->deadlines.push_back(deadline);
    m_inner->SetDeadline(deadline);
  }

 private:
  std::unique_ptr<base::Stream> m_inner;
  std::shared_ptr<SpyLog> m_log;
};

}  // namespace testing_lockdown
