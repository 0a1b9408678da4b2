// A relay between the host and usbmuxd that watches what the host says:
// the usbmuxd requests by type, and the plain-text lockdown requests that
// follow a Connect (until a session turns the stream into TLS).
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/listener.h"
#include "plistx/value.h"

namespace testing_device {

class UsbmuxTap {
 public:
  // Listens on a Unix socket at path and relays each connection to the
  // daemon's Unix socket at upstream. Fails when it cannot listen.
  static base::Result<std::unique_ptr<UsbmuxTap>> Start(const std::string& path, const std::string& upstream);
  // Stops listening, ends every relay and waits for them.
  ~UsbmuxTap();

  // The address for USBMUXD_SOCKET_ADDRESS.
  std::string Address() const;
  // How many usbmuxd requests of this MessageType the host sent.
  int Count(const std::string& messageType) const;
  // The plain lockdown requests the host sent, in order.
  std::vector<plistx::Dictionary> LockdownRequests() const;

 private:
  UsbmuxTap(std::unique_ptr<base::Listener> listener, std::string upstream);
  void acceptLoop();
  void relay(std::shared_ptr<base::Stream> host);
  void watchHost(base::Stream& host, base::Stream& daemon);
  void watchLockdown(base::Stream& host, base::Stream& daemon);

  std::unique_ptr<base::Listener> m_listener;
  std::string m_upstream;
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  std::list<std::thread> m_relays;
  std::list<std::shared_ptr<base::Stream>> m_streams;
  std::map<std::string, int> m_counts;
  std::vector<plistx::Dictionary> m_lockdown;
  bool m_stopping = false;
};

}  // namespace testing_device
