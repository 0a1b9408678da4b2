/*
 * Holds the live state of one attached phone, and the trust store that outlives it. Every mutable
 * field is guarded by m_mutex, so the connection threads can call any method at once. Faults,
 * pairing answers, lockdown seats and service ports are counters and maps changed under that lock.
 * Unplug closes the registered streams and wakes SleepFor waiters through the condition variable.
 */
#include "device_state.h"
#include "served_delay.h"

#include <openssl/rand.h>

namespace devicesim {

namespace {

constexpr uint16_t kFirstDynamicPort = 49152;
constexpr size_t kEscrowBagSize = 620;  // about the size real phones hand out

// Takes a second reference first, so the returned owner and the TrustedHost each free their own
// reference.
X509Ptr share(X509* cert) {
  X509_up_ref(cert);
  return X509Ptr(cert);
}

plistx::Data randomBytes(size_t n) {
  plistx::Data bytes(n);
  RAND_bytes(bytes.data(), static_cast<int>(n));
  return bytes;
}

}  // namespace

void TrustStore::Trust(const std::string& hostID, TrustedHost host) {
  std::lock_guard lock(m_mutex);
  m_hosts[hostID] = std::make_shared<const TrustedHost>(std::move(host));
}

bool TrustStore::Forget(const std::string& hostID) {
  std::lock_guard lock(m_mutex);
  return m_hosts.erase(hostID) > 0;
}

std::shared_ptr<const TrustedHost> TrustStore::Find(const std::string& hostID) const {
  std::lock_guard lock(m_mutex);
  auto it = m_hosts.find(hostID);
  return it == m_hosts.end() ? nullptr : it->second;
}

// Each phone starts its ports at a different offset; deviceID 1 gives 49152 + 977 = 50129.
DeviceState::DeviceState(Profile profile, DeviceSpec spec, uint32_t deviceID, std::shared_ptr<EVP_PKEY> key,
                         std::shared_ptr<TrustStore> trust)
    : m_profileName(std::move(profile.name)),
      m_dict(std::move(profile.dict)),
      m_spec(std::move(spec)),
      m_deviceID(deviceID),
      m_key(std::move(key)),
      m_trust(std::move(trust)),
      m_faults(std::move(profile.faults)),
      m_nextPort(static_cast<uint16_t>(kFirstDynamicPort + (deviceID * 977) % 4096)) {
  // If the key cannot be written as PEM, the public key stays empty instead of failing the attach.
  m_publicKeyPem = ToData(devicesim::PublicKeyPem(m_key.get(), m_spec.keyForm).ValueOrBecauseErrorIsIgnored(""));
  m_escrowBag = m_spec.escrowBag.empty() ? randomBytes(kEscrowBagSize) : m_spec.escrowBag;
}

Faults DeviceState::CurrentFaults() const {
  std::lock_guard lock(m_mutex);
  return m_faults;
}

void DeviceState::SetFaults(Faults faults) {
  std::lock_guard lock(m_mutex);
  m_faults = std::move(faults);
  // Resetting the counts lets the new faults fire up to their limits again.
  m_fired.clear();
}

bool DeviceState::Fire(const std::string& kind, int limit) {
  std::lock_guard lock(m_mutex);
  int& fired = m_fired[kind];
  // A limit of 0 or less never stops a fault. With limit 2 the calls answer true, true, then
  // false.
  if (limit > 0 && fired >= limit) return false;
  ++fired;
  return true;
}

int64_t DeviceState::TakeRefusal(const std::string& service) {
  constexpr int64_t kConnectionRefused = 3;
  std::lock_guard lock(m_mutex);
  // operator[] adds a zero count for an unnamed service, which then means no refusal.
  int& left = service.empty() ? m_faults.refuseConnects : m_faults.refuseServiceConnects[service];
  if (left <= 0) return 0;
  --left;
  auto code = m_faults.refuseServiceCode.find(service);
  // A missing or zero code in refuseServiceCode falls back to 3.
  return code != m_faults.refuseServiceCode.end() && code->second != 0 ? code->second : kConnectionRefused;
}

bool DeviceState::EnterLockdown() {
  std::lock_guard lock(m_mutex);
  // A limit of 0 allows any number of lockdown connections. A refused entry counts nothing, so
  // only a true answer may be paired with LeaveLockdown.
  if (m_faults.lockdownConnections > 0 && m_lockdownConnections >= m_faults.lockdownConnections) return false;
  ++m_lockdownConnections;
  return true;
}

void DeviceState::LeaveLockdown() {
  std::lock_guard lock(m_mutex);
  --m_lockdownConnections;
}

std::string DeviceState::NextPairingAnswer() {
  std::lock_guard lock(m_mutex);
  if (m_spec.pairing == PairingState::kTrusted) return "";
  // With Pending and Times 2, the first two calls answer "PairingDialogResponsePending" and the
  // third accepts. With Times 0 the phone never accepts.
  if (m_spec.pairingTimes > 0 && m_pairingAnswered >= m_spec.pairingTimes) return "";
  ++m_pairingAnswered;
  switch (m_spec.pairing) {
    case PairingState::kPending: return "PairingDialogResponsePending";
    case PairingState::kLocked: return "PasswordProtected";
    case PairingState::kDenied: return "UserDeniedPairing";
    case PairingState::kTrusted: break;
  }
  return "";
}

void DeviceState::Trust(const std::string& hostID, TrustedHost host) { m_trust->Trust(hostID, std::move(host)); }

bool DeviceState::Forget(const std::string& hostID) { return m_trust->Forget(hostID); }

std::optional<DeviceState::TlsIdentity> DeviceState::IdentityFor(const std::string& hostID) const {
  auto host = m_trust->Find(hostID);
  if (!host) return std::nullopt;
  return TlsIdentity{share(host->root.get()), share(host->deviceCert.get())};
}

uint16_t DeviceState::OpenServicePort(ServicePort port) {
  std::lock_guard lock(m_mutex);
  while (m_ports.contains(m_nextPort)) ++m_nextPort;
  const uint16_t chosen = m_nextPort;
  m_nextPort = m_nextPort == 65535 ? kFirstDynamicPort : m_nextPort + 1;
  m_ports[chosen] = std::move(port);
  return chosen;
}

std::optional<ServicePort> DeviceState::TakeServicePort(uint16_t port) {
  std::lock_guard lock(m_mutex);
  auto it = m_ports.find(port);
  if (it == m_ports.end()) return std::nullopt;
  ServicePort taken = std::move(it->second);
  m_ports.erase(it);
  return taken;
}

bool DeviceState::AddStream(base::Stream* stream) {
  std::lock_guard lock(m_mutex);
  // Checked under the same lock as Unplug, so no stream can join after Unplug has closed them all.
  if (m_unplugged) return false;
  m_streams.insert(stream);
  return true;
}

void DeviceState::RemoveStream(base::Stream* stream) {
  std::lock_guard lock(m_mutex);
  m_streams.erase(stream);
}

void DeviceState::Unplug() {
  std::lock_guard lock(m_mutex);
  m_unplugged = true;
  for (base::Stream* stream : m_streams) stream->Close();
  m_unpluggedChanged.notify_all();
}

bool DeviceState::Unplugged() const {
  std::lock_guard lock(m_mutex);
  return m_unplugged;
}

bool DeviceState::SleepFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(m_mutex);
  auto start = std::chrono::steady_clock::now();
  // The predicate is m_unplugged, so the result is true only when the full duration passed while
  // the phone stayed plugged in.
  bool slept = !m_unpluggedChanged.wait_for(lock, duration, [&] { return m_unplugged; });
  // The time is counted whether the sleep ran out or ended early.
  AddServedDelay(std::chrono::steady_clock::now() - start);
  return slept;
}

base::Result<std::shared_ptr<EVP_PKEY>> DeviceKeyFor(const std::string& udid) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<EVP_PKEY>> keys;
  std::lock_guard lock(mutex);
  // Keys are made under the lock, so callers that race on a new UDID all get the same key.
  if (auto it = keys.find(udid); it != keys.end()) return it->second;
  PKeyPtr key = TRY(GenerateRsaKey(2048));
  std::shared_ptr<EVP_PKEY> shared(key.release(), EVP_PKEY_free);
  keys[udid] = shared;
  return shared;
}

}  // namespace devicesim
