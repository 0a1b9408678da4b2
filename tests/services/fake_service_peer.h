// A device service for tests that speaks framed property lists over one end
// of a socketpair: for each request it sends what the test's handler
// returns.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/stream.h"
#include "plistx/value.h"

namespace services::testing {

class FakeServicePeer {
 public:
  // Answers to one request: the messages to send, raw bytes to send after
  // them, then whether to hang up.
  struct Answer {
    std::vector<plistx::Dictionary> messages;
    bool hangUp = false;
    std::vector<uint8_t> raw = {};
  };
  using Handler = std::function<Answer(const plistx::Dictionary& request)>;

  explicit FakeServicePeer(Handler handler) : m_handler(std::move(handler)) {}
  ~FakeServicePeer();

  // Starts serving; returns the client's end of the connection.
  std::unique_ptr<base::Stream> Start();
  // Waits until the client's end is closed; returns every request seen.
  std::vector<plistx::Dictionary> Finish();

 private:
  void serve();

  Handler m_handler;
  std::unique_ptr<base::Stream> m_server;
  std::thread m_thread;
  std::vector<plistx::Dictionary> m_requests;
};

}  // namespace services::testing
