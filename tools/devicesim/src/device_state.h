// One attached simulated phone: its profile, its key, whom it trusts, the
// service ports it has opened, its faults, and the connections that are
// open to it (closed all at once when the phone is unplugged).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/stream.h"
#include "crypto.h"
#include "device_spec.h"
#include "profile.h"
#include "service.h"

namespace devicesim {

// What the phone keeps about a host it paired with.
struct TrustedHost {
  X509Ptr root;        // the host's root certificate: TLS peers must be issued by it
  X509Ptr deviceCert;  // the certificate the phone shows in TLS
};

// The hosts a phone trusts. It outlives one attachment: a phone that is
// unplugged and attached again still knows whom it paired with.
class TrustStore {
 public:
  void Trust(const std::string& hostID, TrustedHost host);
  bool Forget(const std::string& hostID);
  std::shared_ptr<const TrustedHost> Find(const std::string& hostID) const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<const TrustedHost>> m_hosts;
};

// A port opened by StartService, waiting for the host to connect.
struct ServicePort {
  std::string service;
  bool ssl = false;
  std::string hostID;  // whose session started it: TLS uses that host's certificates
};

class DeviceState {
 public:
  DeviceState(Profile profile, DeviceSpec spec, uint32_t deviceID, std::shared_ptr<EVP_PKEY> key,
              std::shared_ptr<TrustStore> trust);

  uint32_t DeviceID() const { return m_deviceID; }
  const DeviceSpec& Spec() const { return m_spec; }
  const std::string& UDID() const { return m_spec.udid; }
  const std::string& ProfileName() const { return m_profileName; }
  // The merged profile dictionary; never changes after attaching.
  const plistx::Dictionary& ProfileDict() const { return m_dict; }
  EVP_PKEY* Key() const { return m_key.get(); }
  const plistx::Data& PublicKeyPem() const { return m_publicKeyPem; }
  const plistx::Data& EscrowBag() const { return m_escrowBag; }

  // ---- Faults
  Faults CurrentFaults() const;
  void SetFaults(Faults faults);
  // Counts one firing of the fault called `kind` and says whether it may
  // fire (always when limit is 0, else at most `limit` times).
  bool Fire(const std::string& kind, int limit);
  // Takes one usbmuxd refusal for a connection to the lockdown port (service
  // empty) or to a service's port, when the faults ask for one; returns its
  // result code (3 unless the faults name another), or 0 for no refusal.
  int64_t TakeRefusal(const std::string& service);
  // Counts a lockdown connection in; false (counting nothing) when the
  // faults allow no more at once. LeaveLockdown counts one out.
  bool EnterLockdown();
  void LeaveLockdown();

  // ---- Pairing and trust
  // The answer to the next acceptable Pair request: an error code, or empty
  // when the phone accepts the host now.
  std::string NextPairingAnswer();
  void Trust(const std::string& hostID, TrustedHost host);
  // Stops trusting a host; false when it was not trusted.
  bool Forget(const std::string& hostID);
  // The certificates for a TLS session with a host the phone trusts.
  struct TlsIdentity {
    X509Ptr root;
    X509Ptr deviceCert;
  };
  std::optional<TlsIdentity> IdentityFor(const std::string& hostID) const;

  // ---- Service ports
  uint16_t OpenServicePort(ServicePort port);
  std::optional<ServicePort> TakeServicePort(uint16_t port);

  // ---- Connections and unplugging
  // Registers a stream to close on Unplug(); false when already unplugged.
  bool AddStream(base::Stream* stream);
  void RemoveStream(base::Stream* stream);
  // Closes every open connection; later AddStream calls fail.
  void Unplug();
  bool Unplugged() const;
  // Sleeps, waking early when the phone is unplugged; false in that case.
  bool SleepFor(std::chrono::milliseconds duration);

  // ---- State shared by the simulated services
  std::mutex& ServiceMutex() { return m_serviceMutex; }
  plistx::Dictionary& Runtime() { return m_runtime; }

 private:
  const std::string m_profileName;
  const plistx::Dictionary m_dict;
  const DeviceSpec m_spec;
  const uint32_t m_deviceID;
  const std::shared_ptr<EVP_PKEY> m_key;
  const std::shared_ptr<TrustStore> m_trust;
  plistx::Data m_publicKeyPem;
  plistx::Data m_escrowBag;

  mutable std::mutex m_mutex;
  std::condition_variable m_unpluggedChanged;
  Faults m_faults;
  std::map<std::string, int> m_fired;
  int m_pairingAnswered = 0;
  int m_lockdownConnections = 0;
  std::map<uint16_t, ServicePort> m_ports;
  uint16_t m_nextPort;
  std::set<base::Stream*> m_streams;
  bool m_unplugged = false;

  std::mutex m_serviceMutex;
  plistx::Dictionary m_runtime;
};

// The phone's RSA key, made once per UDID for the life of the process (a
// phone keeps its key when it is unplugged and attached again).
base::Result<std::shared_ptr<EVP_PKEY>> DeviceKeyFor(const std::string& udid);

// RAII place of a lockdown connection among those the phone allows at once.
class LockdownSeat {
 public:
  explicit LockdownSeat(DeviceState& device) : m_device(device), m_ok(device.EnterLockdown()) {}
  ~LockdownSeat() {
    if (m_ok) m_device.LeaveLockdown();
  }
  LockdownSeat(const LockdownSeat&) = delete;
  LockdownSeat& operator=(const LockdownSeat&) = delete;
  bool ok() const { return m_ok; }

 private:
  DeviceState& m_device;
  bool m_ok;
};

// RAII registration of a connection with its phone.
class StreamRegistration {
 public:
  StreamRegistration(DeviceState& device, base::Stream& stream)
      : m_device(device), m_stream(stream), m_ok(device.AddStream(&stream)) {}
  ~StreamRegistration() { m_device.RemoveStream(&m_stream); }
  StreamRegistration(const StreamRegistration&) = delete;
  StreamRegistration& operator=(const StreamRegistration&) = delete;
  bool ok() const { return m_ok; }

 private:
  DeviceState& m_device;
  base::Stream& m_stream;
  bool m_ok;
};

}  // namespace devicesim
