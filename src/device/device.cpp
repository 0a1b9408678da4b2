/*
 * Opens a lockdown session with a device or pairs it, and turns the two ways a device can show it
 * does not trust this computer into the single ErrNotTrusted. Open reads the pair record from
 * usbmuxd over a short-lived connection, then connects to the device and starts a session with
 * that record. Pair first gives the caller's pairing this computer's identity if it has none.
 */
#include "device/device.h"

#include "device/host_identity_file.h"

namespace device {

const base::Error ErrNotTrusted = base::Error::Sentinel("the device does not trust this computer");

namespace {

base::Result<usbmux::PairRecord> readRecord(const std::string& udid) {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  auto record = conn->ReadPairRecord(udid);
  // The usbmuxd connection is closed on both paths, and record is returned as it came, whether it
  // holds a record or an error.
  base::IgnoreErrorBecause(conn->Close(), "the record is read");
  return record;
}

}  // namespace

base::Result<std::unique_ptr<lockdown::Client>> Open(const usbmux::Device& dev) {
  auto record = readRecord(dev.UDID);
  if (!record.ok()) {
    if (base::Is(record.error(), usbmux::ErrNoPairRecord)) return ErrNotTrusted;
    return record.error();
  }
  std::unique_ptr<lockdown::Client> client = TRY(lockdown::Connect(dev));
  base::Status session = client->StartSession(*record);
  if (session.ok()) return client;
  // A failed session closes the client here, so a caller only ever receives a client whose session
  // has started.
  base::IgnoreErrorBecause(client->Close(), "the session error is what matters");
  if (base::Is(session.error(), lockdown::ErrPairRecordRejected)) return ErrNotTrusted;
  return base::Wrap(session.error(), "start session");
}

base::Status Pair(const usbmux::Device& dev, lockdown::Pairing& pairing) {
  if (!pairing.HasIdentity()) pairing = lockdown::Pairing(TRY(ThisHostIdentity()));
  std::unique_ptr<lockdown::Client> client = TRY(lockdown::Connect(dev));
  auto record = client->Pair(pairing);
  base::IgnoreErrorBecause(client->Close(), "the pairing outcome is what matters");
  if (!record.ok()) return record.error();
  return base::Ok();
}

}  // namespace device
