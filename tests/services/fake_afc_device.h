// A small AFC peer for tests: it serves a tree of directories and files over
// one end of a socketpair and lets a test bend single answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/stream.h"

namespace services::testing {

// Builds an answer packet by hand (for broken headers, give the fields).
std::vector<uint8_t> AFCAnswer(uint64_t number, uint64_t operation, const std::vector<uint8_t>& payload,
                               const std::string& data);
std::vector<uint8_t> AFCStatusAnswer(uint64_t number, uint64_t code);

class FakeAFCDevice {
 public:
  struct File {
    std::string bytes;
    int64_t mtimeNanos = 0;
    int64_t claimedSize = -1;  // st_size to report; -1 reports the real size
  };
  // A request as the device saw it: packet number, operation, path or handle.
  struct Request {
    uint64_t number = 0;
    uint64_t operation = 0;
    std::string path;
  };
  // Gets each request; returns raw bytes to send instead of the normal answer.
  using Override = std::function<std::optional<std::vector<uint8_t>>(const Request&)>;

  FakeAFCDevice();
  ~FakeAFCDevice();

  void AddDir(const std::string& path, std::vector<std::string> entries) { m_dirs[path] = std::move(entries); }
  void AddFile(const std::string& path, File file) { m_files[path] = std::move(file); }
  void SetOverride(Override override) { m_override = std::move(override); }
  // Hangs up after answering the packet with this number.
  void SetHangUpAfter(uint64_t number) { m_hangUpAfter = number; }

  // Starts serving; returns the client's end of the connection.
  std::unique_ptr<base::Stream> Start();
  // Waits until the client has closed its end; returns every request seen.
  const std::vector<Request>& Finish();
  int Count(uint64_t operation) const;

 private:
  void serve(base::Stream& stream);
  std::vector<uint8_t> answer(const Request& request, const std::vector<uint8_t>& payload);

  std::map<std::string, std::vector<std::string>> m_dirs;
  std::map<std::string, File> m_files;
  std::map<uint64_t, std::pair<std::string, size_t>> m_open;  // handle to path and offset
  Override m_override;
  uint64_t m_hangUpAfter = 0;
  std::vector<Request> m_requests;
  std::unique_ptr<base::Stream> m_server;
  std::thread m_thread;
};

}  // namespace services::testing
