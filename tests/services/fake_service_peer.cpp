/*
 * Runs a scripted device service on one end of a socketpair. Start gives the other end to the test
 * and starts a thread that reads framed property-list requests, records each one and writes back
 * what the handler returns. The thread stops when a read or write fails or the handler asks to
 * hang up. Finish only joins that thread, so the client must close its end first.
 */
#include "fake_service_peer.h"

#include <sys/socket.h>

#include <cstdlib>

#include "base/socket_stream.h"
#include "plistx/framed.h"

namespace services::testing {

FakeServicePeer::~FakeServicePeer() {
  if (m_server) m_server->Close();
  if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<base::Stream> FakeServicePeer::Start() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
  m_server = std::make_unique<base::SocketStream>(fds[1]);
  m_thread = std::thread([this] { serve(); });
  return std::make_unique<base::SocketStream>(fds[0]);
}

std::vector<plistx::Dictionary> FakeServicePeer::Finish() {
  if (m_thread.joinable()) m_thread.join();
  return m_requests;
}

void FakeServicePeer::serve() {
  for (;;) {
    auto request = plistx::ReadFramed(*m_server);
    // A failed read, EOF included, is the normal way out once the client closes.
    if (!request.ok()) return;
    m_requests.push_back(*request);
    Answer answer = m_handler(*request);
    for (const plistx::Dictionary& message : answer.messages) {
      if (!plistx::WriteFramed(*m_server, plistx::Value(message)).ok()) return;
    }
    if (!answer.raw.empty() && !m_server->Write(answer.raw).ok()) return;
    if (answer.hangUp) {
      m_server->Close();
      return;
    }
  }
}

}  // namespace services::testing
