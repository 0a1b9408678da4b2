/*
 * Implements the simulated usbmuxd's lifetime and device bookkeeping. Start binds the listener and
 * starts the accept thread, each accepted stream gets a worker thread running a Client, and Attach
 * and unplug change m_devices while broadcasting events to Listen subscribers. One mutex, m_mutex,
 * guards the listener, workers, tracked streams, devices, subscribers, pair records and trust
 * stores, and events are written while it is held. RequestStop sets m_stopping once, closes the
 * listener and every tracked stream, and unplugs the phones outside the lock. Stop then joins the
 * accept thread and every worker.
 */
#include "daemon.h"

#include "device_record.h"
#include "listen_address.h"
#include "pair_record_maker.h"
#include "plistx/codec.h"

namespace devicesim {

namespace {
// Bounds how long one event write to a subscriber may block while m_mutex is held.
constexpr auto kEventWriteTimeout = std::chrono::seconds(5);
}  // namespace

// The hooks capture this, so lockdownd code can unplug a phone, stop the daemon or wait at the
// HoldOn gate; the Daemon must outlive every connection that uses them.
Daemon::Daemon() : m_buid(NewUUID()) {
  RegisterBuiltinServices(m_services);
  m_hooks.unplug = [this](DeviceState& device) { unplug(device); };
  m_hooks.stop = [this] { RequestStop(); };
  m_hooks.hold = [this](DeviceState& device) { return m_gate.Pass(device); };
}

Daemon::~Daemon() { Stop(); }

base::Status Daemon::Start(const std::string& listenAddress) {
  // Binding happens before the lock, so a bind failure leaves the daemon untouched; on a second
  // Start the new listener is dropped when this returns.
  auto listener = TRY(ListenOn(listenAddress));
  std::lock_guard lock(m_mutex);
  if (m_listener || m_acceptThread.joinable()) return base::Error("simulator already started");
  m_network = listener->Network();
  m_address = listener->Address();
  m_listener = std::move(listener);
  // The thread gets the raw pointer because m_listener itself is reset from that thread when
  // accepting ends.
  m_acceptThread = std::thread([this, l = m_listener.get()] { acceptLoop(l); });
  return base::Ok();
}

void Daemon::acceptLoop(base::Listener* listener) {
  for (;;) {
    auto stream = listener->Accept();
    // Accept fails once RequestStop closes the listener, which ends this loop.
    if (!stream.ok()) break;
    startWorker(std::move(*stream));
  }
  // Drop the socket itself, so that hosts find no daemon instead of one
  // that never answers.
  std::lock_guard lock(m_mutex);
  m_listener.reset();
}

void Daemon::reapWorkers() {
  // Finished workers are moved out under the lock and joined outside it, so joining never holds
  // m_mutex.
  std::list<Worker> finished;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      auto next = std::next(it);
      // done is set as a worker's last step, so joining it waits only for its thread to return.
      if (*it->done) finished.splice(finished.end(), m_workers, it);
      it = next;
    }
  }
  for (Worker& worker : finished) worker.thread.join();
}

bool Daemon::trackStream(base::Stream* stream) {
  std::lock_guard lock(m_mutex);
  // Once stopping has begun no stream is added, since RequestStop has already closed the ones
  // tracked.
  if (m_stopping) return false;
  m_streams.insert(stream);
  return true;
}

void Daemon::untrackStream(base::Stream* stream) {
  std::lock_guard lock(m_mutex);
  m_streams.erase(stream);
}

base::Result<uint32_t> Daemon::Attach(Profile profile) {
  DeviceSpec spec = TRY(ReadDeviceSpec(profile.dict));
  // This early check avoids making a key for a phone already present; it is repeated under the
  // lock below because another Attach may add the same UDID in between.
  if (Find(spec.udid)) return base::Error("attach " + spec.udid + ": already attached");
  auto key = TRY(DeviceKeyFor(spec.udid));
  uint32_t id;
  std::shared_ptr<TrustStore> trust;
  {
    std::lock_guard lock(m_mutex);
    // IDs only grow, so a phone attached as device 1, detached and attached again becomes device
    // 2.
    id = m_nextDeviceID++;
    // The trust store is kept per UDID across attachments, so a phone still trusts its hosts after
    // a detach and re-attach.
    auto& slot = m_trust[spec.udid];
    if (!slot) slot = std::make_shared<TrustStore>();
    trust = slot;
  }
  auto device =
      std::make_shared<DeviceState>(std::move(profile), std::move(spec), id, std::move(key), std::move(trust));
  // Runs outside the lock because it may build certificates and encode XML.
  if (device->Spec().alreadyPaired) TRY(preparePairRecord(*device));
  std::lock_guard lock(m_mutex);
  // If stopping began meanwhile the device is dropped and its ID stays used.
  if (m_stopping) return base::Error("attach: the simulator is stopped");
  for (const auto& other : m_devices) {
    if (other->UDID() == device->UDID()) return base::Error("attach " + device->UDID() + ": already attached");
  }
  m_devices.push_back(device);
  broadcastLocked(DeviceRecord(*device));
  return id;
}

namespace {

// Makes the phone trust the host of a pair record; fails when the record is
// incomplete or was made for another key.
base::Status trustRecord(DeviceState& device, const plistx::Dictionary& record) {
  const auto hostID = plistx::String(plistx::Get(record, "HostID"));
  const auto* rootPem = plistx::Get(record, "RootCertificate");
  const auto* devicePem = plistx::Get(record, "DeviceCertificate");
  // Both certificates must be present as data; a missing HostID or a certificate of another type
  // fails.
  if (!hostID || !rootPem || !rootPem->AsData() || !devicePem || !devicePem->AsData()) {
    return base::Error("pair record incomplete");
  }
  X509Ptr root = TRY(ParseCertificatePem(*rootPem->AsData()));
  X509Ptr deviceCert = TRY(ParseCertificatePem(*devicePem->AsData()));
  // Rejects a record whose device certificate carries a key other than this phone's.
  if (!CertificateHasKey(deviceCert.get(), device.Key())) return base::Error("pair record made for another key");
  device.Trust(*hostID, TrustedHost{std::move(root), std::move(deviceCert)});
  return base::Ok();
}

}  // namespace

// A phone that was paired before it was attached: usbmuxd holds a record for
// it (kept from an earlier attachment when there is one) and the phone
// trusts that record's host.
base::Status Daemon::preparePairRecord(DeviceState& device) {
  // A saved record is reused only when it decodes and matches the current key; otherwise a new one
  // is made and replaces it.
  if (auto saved = PairRecordData(device.UDID())) {
    auto record = plistx::Decode(*saved);
    if (record.ok() && trustRecord(device, *record).ok()) return base::Ok();
  }
  plistx::Dictionary record = TRY(MakePairRecord(device.Key(), m_buid, device.EscrowBag(), device.Spec().wifiAddress));
  const std::string xml = TRY(plistx::EncodeXML(plistx::Value(record)));
  {
    std::lock_guard lock(m_mutex);
    // Stored as XML bytes, so ReadPairRecord hands back the same form a host would save.
    m_pairRecords[device.UDID()] = ToData(xml);
  }
  return trustRecord(device, record);
}

bool Daemon::Detach(const std::string& udid) {
  auto device = Find(udid);
  if (!device) return false;
  unplug(*device);
  return true;
}

void Daemon::unplug(DeviceState& device) {
  {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &device; });
    // Already removed, for example by RequestStop or an earlier Detach, so no second Detached
    // event is sent.
    if (it == m_devices.end()) return;
    m_devices.erase(it);
    broadcastLocked({{"DeviceID", int64_t{device.DeviceID()}}, {"MessageType", "Detached"}});
  }
  // Unplugged after the lock is released, so the device's own teardown never runs under m_mutex.
  device.Unplug();
}

std::vector<std::string> Daemon::AttachedUDIDs() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> udids;
  for (const auto& device : m_devices) udids.push_back(device->UDID());
  return udids;
}

std::shared_ptr<DeviceState> Daemon::Find(const std::string& udid) const {
  std::lock_guard lock(m_mutex);
  for (const auto& device : m_devices) {
    if (device->UDID() == udid) return device;
  }
  return nullptr;
}

std::shared_ptr<DeviceState> Daemon::findByID(uint32_t deviceID) const {
  std::lock_guard lock(m_mutex);
  for (const auto& device : m_devices) {
    if (device->DeviceID() == deviceID) return device;
  }
  return nullptr;
}

std::optional<plistx::Data> Daemon::PairRecordData(const std::string& udid) const {
  std::lock_guard lock(m_mutex);
  auto it = m_pairRecords.find(udid);
  if (it == m_pairRecords.end()) return std::nullopt;
  return it->second;
}

void Daemon::broadcastLocked(const plistx::Dictionary& event) {
  for (auto& subscriber : m_subscribers) {
    std::lock_guard write(subscriber->writeMutex);
    // writeMutex keeps this write from interleaving with another on the same stream, and the
    // deadline keeps a stalled listener from holding m_mutex for long.
    base::DeadlineGuard deadline(*subscriber->stream, kEventWriteTimeout);
    // A listener that cannot take the event is dropped: its reader sees the
    // closed stream and unsubscribes.
    if (!WriteUsbmuxMessage(*subscriber->stream, 0, event).ok()) subscriber->stream->Close();
  }
}

void Daemon::RequestStop() {
  std::vector<std::shared_ptr<DeviceState>> devices;
  {
    std::lock_guard lock(m_mutex);
    // Only the first call acts; later calls return at once.
    if (m_stopping) return;
    m_stopping = true;
    if (m_listener) m_listener->Close();
    for (base::Stream* stream : m_streams) stream->Close();
    // Taking the devices out under the lock makes later lookups and unplug calls find no phones;
    // no Detached events are sent for them.
    devices.swap(m_devices);
    m_stoppedChanged.notify_all();
  }
  for (const auto& device : devices) device->Unplug();
}

void Daemon::WaitUntilStopped() {
  std::unique_lock lock(m_mutex);
  // The predicate also covers a stop that happened before this call began waiting.
  m_stoppedChanged.wait(lock, [&] { return m_stopping; });
}

void Daemon::Stop() {
  RequestStop();
  // The accept thread is joined first, so no worker can be added after the list is swapped out
  // below.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::list<Worker> workers;
  {
    std::lock_guard lock(m_mutex);
    workers.swap(m_workers);
  }
  // Joined outside the lock because an ending worker takes m_mutex in untrackStream.
  for (Worker& worker : workers) worker.thread.join();
}

}  // namespace devicesim
