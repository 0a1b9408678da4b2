// A scripted stand-in for usbmuxd on a temporary Unix socket: each accepted
// connection's requests go to a handler that returns the raw messages to
// send back. Tests point USBMUXD_SOCKET_ADDRESS at it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "base/listener.h"
#include "plistx/codec.h"

namespace testing_usbmux {

using Bytes = std::vector<uint8_t>;

// A usbmuxd message: the 16-byte little-endian header and the payload.
inline Bytes Frame(const plistx::Dictionary& dict, uint32_t lengthOverride = 0) {
  auto xml = plistx::EncodeXML(plistx::Value(dict));
  Bytes out(16);
  // A nonzero lengthOverride replaces the true length, which counts the 16 header bytes, so tests
  // can announce lengths the payload does not match.
  const uint32_t len = lengthOverride ? lengthOverride : static_cast<uint32_t>(16 + xml->size());
  // The other three fields are fixed; each field is written little-endian, byte i of field f at
  // offset f * 4 + i.
  const uint32_t fields[4] = {len, 1, 8, 1};
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 4; ++i) out[f * 4 + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
  out.insert(out.end(), xml->begin(), xml->end());
  return out;
}

inline plistx::Dictionary Result(int64_t number) {
  return {{"MessageType", "Result"}, {"Number", number}};
}

class FakeDaemon {
 public:
  // handler(request) → messages to write back (possibly none).
  using Handler = std::function<std::vector<Bytes>(const plistx::Dictionary&)>;

  // Each daemon gets a unique socket path from the process ID and a shared counter, and it sets
  // the environment variable before serving so that clients created afterwards reach it.
  explicit FakeDaemon(Handler handler) : m_handler(std::move(handler)) {
    m_path = ::testing::TempDir() + "/fake-usbmuxd-" + std::to_string(::getpid()) + "-" +
             std::to_string(s_counter++) + ".sock";
    auto listener = base::Listener::Unix(m_path);
    EXPECT_TRUE(listener.ok());
    m_listener = std::move(listener).value();
    ::setenv("USBMUXD_SOCKET_ADDRESS", ("unix://" + m_path).c_str(), 1);
    m_thread = std::thread([this] { serve(); });
  }

  ~FakeDaemon() {
    // Closing the listener makes Accept fail so serve returns and can be joined. Closing each
    // connection then ends its converse loop before its worker is joined.
    m_listener->Close();
    m_thread.join();
    for (auto& conn : m_conns) conn->Close();
    for (auto& t : m_workers) t.join();
    ::unsetenv("USBMUXD_SOCKET_ADDRESS");
  }

  std::vector<plistx::Dictionary> Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }

  // Closes every open connection (the daemon "stops").
  void DropConnections() {
    std::lock_guard lock(m_mutex);
    for (auto& conn : m_conns) conn->Close();
  }

 private:
  void serve() {
    for (;;) {
      auto conn = m_listener->Accept();
      if (!conn.ok()) return;
      // The lock covers both the push and the worker start, so DropConnections and Requests see
      // consistent lists.
      std::lock_guard lock(m_mutex);
      m_conns.push_back(std::move(conn).value());
      // The raw pointer stays valid because m_conns owns the stream until the daemon is destroyed,
      // after its worker is joined.
      base::SocketStream* stream = m_conns.back().get();
      m_workers.emplace_back([this, stream] { converse(*stream); });
    }
  }

  void converse(base::SocketStream& stream) {
    for (;;) {
      uint8_t header[16];
      if (!base::ReadFull(stream, header).ok()) return;
      // Little-endian length; the top byte is widened first so the shift to bit 24 stays unsigned.
      uint32_t len = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
      Bytes payload(len - 16);
      if (!base::ReadFull(stream, payload).ok()) return;
      auto request = plistx::Decode(payload);
      if (!request.ok()) return;
      {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(*request);
      }
      // Replies go out in order; an empty list sends nothing and leaves the client waiting.
      for (const Bytes& reply : m_handler(*request)) {
        if (!stream.Write(reply).ok()) return;
      }
    }
  }

  static inline std::atomic<int> s_counter{0};
  Handler m_handler;
  std::string m_path;
  std::unique_ptr<base::Listener> m_listener;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<base::SocketStream>> m_conns;
  std::vector<std::thread> m_workers;
  std::vector<plistx::Dictionary> m_requests;
  std::thread m_thread;
};

}  // namespace testing_usbmux
