/*
 * Forwards each call to the Daemon it owns, which holds the listener, the attached phones and the
 * hold gate. SwapParts is built from three daemon calls: it finds the phone, refits its profile,
 * detaches it and attaches the repaired copy. Faults are read and replaced on the found device.
 */
#include "simulator.h"

#include "daemon.h"
#include "part_swap.h"

namespace devicesim {

Simulator::Simulator() : m_daemon(std::make_unique<Daemon>()) {}

// Stop is idempotent, so an earlier explicit Stop is harmless here.
Simulator::~Simulator() { Stop(); }

base::Status Simulator::Start(const std::string& listenAddress) { return m_daemon->Start(listenAddress); }

std::string Simulator::Address() const { return m_daemon->Network() + "://" + m_daemon->Address(); }

std::string Simulator::ListenAddress() const { return m_daemon->Network() + ":" + m_daemon->Address(); }

base::Result<uint32_t> Simulator::Attach(Profile profile) { return m_daemon->Attach(std::move(profile)); }

bool Simulator::Detach(const std::string& udid) { return m_daemon->Detach(udid); }

base::Result<uint32_t> Simulator::SwapParts(const std::string& udid, const std::vector<std::string>& kits) {
  auto device = m_daemon->Find(udid);
  if (!device) return base::Error("no attached device " + udid);
  // FitParts runs before the detach, so an unknown kit fails with the phone still attached. The
  // profile name and the phone's current faults carry over.
  Profile repaired{device->ProfileName(), TRY(FitParts(device->ProfileDict(), kits)), device->CurrentFaults()};
  // Detaching first is needed because Attach refuses a UDID that is already attached.
  m_daemon->Detach(udid);
  return m_daemon->Attach(std::move(repaired));
}

std::vector<std::string> Simulator::Attached() const { return m_daemon->AttachedUDIDs(); }

base::Result<Faults> Simulator::GetFaults(const std::string& udid) const {
  auto device = m_daemon->Find(udid);
  if (!device) return base::Error("no attached device " + udid);
  return device->CurrentFaults();
}

base::Status Simulator::SetFaults(const std::string& udid, Faults faults) {
  auto device = m_daemon->Find(udid);
  if (!device) return base::Error("no attached device " + udid);
  device->SetFaults(std::move(faults));
  return base::Ok();
}

void Simulator::OpenGate() { m_daemon->HoldGate().Open(); }

bool Simulator::WaitForHeld(int count, std::chrono::milliseconds deadline) {
  return m_daemon->HoldGate().WaitForHeld(count, deadline);
}

int Simulator::MostHeld() const { return m_daemon->HoldGate().MostHeld(); }

std::string Simulator::BUID() const { return m_daemon->BUID(); }

std::optional<std::vector<uint8_t>> Simulator::StoredPairRecord(const std::string& udid) const {
  return m_daemon->PairRecordData(udid);
}

void Simulator::RequestStop() { m_daemon->RequestStop(); }

void Simulator::WaitUntilStopped() { m_daemon->WaitUntilStopped(); }

void Simulator::Stop() { m_daemon->Stop(); }

}  // namespace devicesim
