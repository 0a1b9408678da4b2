// The simulated usbmuxd: it accepts host connections, keeps the attached
// phones, the system BUID and the saved pair records, sends attach and
// detach events to listeners, and hands Connect-ed streams to the phone's
// lockdownd or to a started service. One thread per host connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/listener.h"
#include "device_state.h"
#include "gate.h"
#include "lockdownd.h"
#include "service.h"
#include "usbmux_frame.h"

namespace devicesim {

class Daemon {
 public:
  Daemon();
  ~Daemon();

  base::Status Start(const std::string& listenAddress);
  std::string Network() const { return m_network; }
  std::string Address() const { return m_address; }
  const std::string& BUID() const { return m_buid; }

  base::Result<uint32_t> Attach(Profile profile);
  bool Detach(const std::string& udid);
  std::vector<std::string> AttachedUDIDs() const;
  std::shared_ptr<DeviceState> Find(const std::string& udid) const;

  std::optional<plistx::Data> PairRecordData(const std::string& udid) const;

  // The gate of the HoldOn fault.
  Gate& HoldGate() { return m_gate; }

  // Stops accepting, closes every connection and unplugs every phone; does
  // not wait. Safe from any thread, a connection's own included.
  void RequestStop();
  void WaitUntilStopped();
  // RequestStop, then waits for every connection thread to end. Must not be
  // called from a connection thread.
  void Stop();

 private:
  class Client;
  friend class Client;
  struct Subscriber {
    base::Stream* stream;
    std::mutex writeMutex;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void acceptLoop(base::Listener* listener);
  void startWorker(std::unique_ptr<base::SocketStream> stream);
  void reapWorkers();
  void broadcastLocked(const plistx::Dictionary& event);
  void unplug(DeviceState& device);
  base::Status preparePairRecord(DeviceState& device);
  std::shared_ptr<DeviceState> findByID(uint32_t deviceID) const;
  bool trackStream(base::Stream* stream);
  void untrackStream(base::Stream* stream);

  const std::string m_buid;
  std::map<std::string, ServiceHandler> m_services;
  DaemonHooks m_hooks;
  Gate m_gate;
  std::string m_network;
  std::string m_address;

  mutable std::mutex m_mutex;
  std::condition_variable m_stoppedChanged;
  std::unique_ptr<base::Listener> m_listener;
  std::thread m_acceptThread;
  std::list<Worker> m_workers;
  std::set<base::Stream*> m_streams;
  std::vector<std::shared_ptr<DeviceState>> m_devices;  // in attach order
  std::list<std::shared_ptr<Subscriber>> m_subscribers;
  std::map<std::string, plistx::Data> m_pairRecords;  // by UDID
  std::map<std::string, std::shared_ptr<TrustStore>> m_trust;  // by UDID, kept across attachments
  uint32_t m_nextDeviceID = 1;
  bool m_stopping = false;
};

}  // namespace devicesim
