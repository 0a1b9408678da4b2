// Runs one simulated service on one end of a socket pair, the way the
// simulator's lockdownd hands it a client's connection, and gives the test
// the other end.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/socket_stream.h"
#include "plistx/framed.h"
#include "service.h"

namespace devicesim::testing {

class ServiceHarness {
 public:
  ServiceHarness(const std::string& service, plistx::Dictionary profile, Faults faults = {})
      : m_profile(std::move(profile)), m_faults(std::move(faults)) {
    std::map<std::string, ServiceHandler> registry;
    RegisterBuiltinServices(registry);
    m_handler = registry.at(service);
    Connect();
  }

  ~ServiceHarness() { Disconnect(); }

  // Opens a fresh connection to the service (after the previous one ended),
  // sharing the device's runtime state.
  void Connect() {
    Disconnect();
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    m_client = std::make_unique<base::SocketStream>(fds[0]);
    m_server = std::make_unique<base::SocketStream>(fds[1]);
    m_thread = std::thread([this] {
      ServiceContext context{m_profile, m_faults, m_mutex, m_runtime};
      m_handler(*m_server, context);
      m_server->Close();
    });
  }

  void Disconnect() {
    if (m_client) m_client->Close();
    if (m_thread.joinable()) m_thread.join();
  }

  base::Stream& client() { return *m_client; }

  // One framed request and its reply, within a few seconds.
  base::Result<plistx::Dictionary> Call(const plistx::Dictionary& request) {
    base::DeadlineGuard deadline(*m_client, std::chrono::seconds(5));
    TRY(plistx::WriteFramed(*m_client, request));
    return plistx::ReadFramed(*m_client);
  }

  base::Result<plistx::Dictionary> Receive() {
    base::DeadlineGuard deadline(*m_client, std::chrono::seconds(5));
    return plistx::ReadFramed(*m_client);
  }

  plistx::Dictionary& runtime() { return m_runtime; }

 private:
  plistx::Dictionary m_profile;
  Faults m_faults;
  std::mutex m_mutex;
  plistx::Dictionary m_runtime;
  ServiceHandler m_handler;
  std::unique_ptr<base::SocketStream> m_client, m_server;
  std::thread m_thread;
};

}  // namespace devicesim::testing
