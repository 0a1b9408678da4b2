// The device simulator as tests and the tarnwick-devicesim executable use
// it: a simulated usbmuxd with simulated iPhones attached, each with its
// lockdownd and services, over real sockets and real TLS.
//
//   devicesim::Simulator sim;
//   TRY(sim.Start("unix:/tmp/x.sock"));        // or "tcp:127.0.0.1:0"
//   setenv("USBMUXD_SOCKET_ADDRESS", sim.Address().c_str(), 1);
//   auto phone = TRY(devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/clean-iphone15"));
//   phone.faults.delayMillis = 20;            // or edit phone.dict
//   TRY(sim.Attach(phone));
//   ...
//   sim.Detach(udid);  sim.Stop();
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "profile.h"
#include "service.h"

namespace devicesim {

class Daemon;

class Simulator {
 public:
  Simulator();
  ~Simulator();  // stops
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Listens on "unix:PATH" or "tcp:127.0.0.1:PORT" (port 0 = any free one).
  base::Status Start(const std::string& listenAddress);

  // Where it listens, as USBMUXD_SOCKET_ADDRESS takes it: "unix:///path" or
  // "tcp://127.0.0.1:port".
  std::string Address() const;
  // The same in the form Start() takes: "unix:/path", "tcp:127.0.0.1:port".
  std::string ListenAddress() const;

  // Plugs a phone in: listeners get an "Attached" event. Returns the
  // usbmuxd DeviceID. Fails when the profile is malformed or a phone with
  // the same UDID is attached.
  base::Result<uint32_t> Attach(Profile profile);
  // Unplugs a phone: its connections close and listeners get "Detached".
  // False when no such phone is attached.
  bool Detach(const std::string& udid);
  // A repair between two attachments: unplugs the phone, fits the named
  // replacement parts from its profile's Swaps (see part_swap.h) and plugs
  // it in again. It is the same phone (UDID, ECID, serial, the hosts it
  // trusts) with other part serials. Returns the new DeviceID. Fails,
  // leaving the phone as it was, when no phone has that UDID or a kit is
  // not in its profile.
  base::Result<uint32_t> SwapParts(const std::string& udid, const std::vector<std::string>& kits);
  // UDIDs of the attached phones, in attach order.
  std::vector<std::string> Attached() const;

  // A phone's faults, read and replaced at run time; they apply to requests
  // from then on (service connections see them as they were at connect).
  base::Result<Faults> GetFaults(const std::string& udid) const;
  base::Status SetFaults(const std::string& udid, Faults faults);

  // The gate of the HoldOn fault: requests that match a phone's HoldOn wait
  // until OpenGate; WaitForHeld waits (up to deadline) until count requests
  // wait at once and says whether they do; MostHeld is the most that ever
  // waited at once.
  void OpenGate();
  bool WaitForHeld(int count, std::chrono::milliseconds deadline);
  int MostHeld() const;

  // The system BUID that usbmuxd reports.
  std::string BUID() const;
  // The pair record usbmuxd keeps for a UDID (the PairRecordData bytes as
  // saved, an XML or binary property list), if any.
  std::optional<std::vector<uint8_t>> StoredPairRecord(const std::string& udid) const;

  // Stops the daemon at once without waiting (safe from any thread): the
  // socket goes away, every connection closes, phones are unplugged.
  void RequestStop();
  // Blocks until the daemon was asked to stop (RequestStop, a fault).
  void WaitUntilStopped();
  // Stops and waits for every connection to end. Idempotent.
  void Stop();

 private:
  std::unique_ptr<Daemon> m_daemon;
};

}  // namespace devicesim
