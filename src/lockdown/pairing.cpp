// Client::Pair: asks the device to trust this host and saves the record.
#include <fmt/format.h>

#include "lockdown/client.h"
#include "lockdown/pair_certs.h"
#include "lockdown/pairing.h"

namespace lockdown {

namespace {

// Opens a usbmux connection only for this read. The ReadBUID result is returned whether it
// succeeded or failed, and a close error is dropped so that it cannot replace that result.
base::Result<std::string> readBUID() {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  auto buid = conn->ReadBUID();
  base::IgnoreErrorBecause(conn->Close(), "the identifier is read");
  return buid;
}

// The record is stored under the device's UDID and DeviceID. A failed save is wrapped with "save
// pair record", and a close failure is ignored in either case.
base::Status saveRecord(const usbmux::Device& dev, const usbmux::PairRecord& record) {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  base::Status saved = conn->SavePairRecord(dev.UDID, dev.DeviceID, record);
  base::IgnoreErrorBecause(conn->Close(), "the save has been answered");
  if (!saved.ok()) return base::Wrap(saved.error(), "save pair record");
  return base::Ok();
}

// Device answers that mean "not yet" or "no" become the pairing sentinels.
base::Error pairingError(const base::Error& err) {
  // Any other code, including one that matches none of these three, leaves the device's error
  // unchanged for the caller.
  const std::string code = ErrorCode(err);
  if (code == "PasswordProtected") return ErrDeviceLocked;
  if (code == "UserDeniedPairing") return ErrUserDenied;
  if (code == "PairingDialogResponsePending") return ErrPairingPending;
  return err;
}

// Only the certificates and identifiers travel; the private keys stay here.
plistx::Dictionary pairRequest(const HostIdentity& identity, const plistx::Data& deviceCert, const std::string& buid) {
  return {{"Request", "Pair"},
          {"ProtocolVersion", "2"},
          {"PairRecord", plistx::Dictionary{{"DeviceCertificate", deviceCert},
                                            {"HostCertificate", identity.HostCertificate},
                                            {"RootCertificate", identity.RootCertificate},
                                            {"SystemBUID", buid},
                                            {"HostID", identity.HostID}}},
          {"PairingOptions", plistx::Dictionary{{"ExtendedPairingErrors", true}}}};
}

}  // namespace

base::Result<usbmux::PairRecord> Client::Pair(Pairing& pairing) {
  // The device key is read again on every attempt, because it decides below whether the kept
  // certificate still fits.
  auto publicKey = GetValue("", "DevicePublicKey");
  if (!publicKey.ok()) return base::Wrap(publicKey.error(), "read DevicePublicKey");
  const plistx::Data* devicePub = publicKey->AsData();
  if (!devicePub) return base::Error("DevicePublicKey is not data");

  // New material is made only when there is none yet or the device now reports a different public
  // key. For example, a retry after ErrPairingPending with the same key skips this whole block and
  // resends the same request.
  if (!pairing.m_deviceCert || pairing.m_devicePub != *devicePub) {
    std::string buid = TRY(readBUID());
    const ossl::Pkey deviceKey = TRY(readDevicePublicKey(*devicePub));
    // An identity given to the constructor, or made by an earlier attempt, is kept.
    if (!pairing.m_identity) pairing.m_identity = TRY(MakeHostIdentity());
    plistx::Data deviceCert = TRY(makeDeviceCertificate(*pairing.m_identity, deviceKey));
    // Every TRY step above runs before these assignments. A failure therefore leaves the previous
    // key, BUID and certificate together, and only a newly made identity can survive it.
    pairing.m_devicePub = *devicePub;
    pairing.m_buid = std::move(buid);
    pairing.m_deviceCert = std::move(deviceCert);
  }
  const HostIdentity& identity = *pairing.m_identity;

  std::string wifi;
  // A missing or non-string WiFiAddress is not an error; the record then holds an empty address.
  if (auto address = GetValue("", "WiFiAddress"); address.ok() && address->AsString()) wifi = *address->AsString();

  auto reply = call(pairRequest(identity, *pairing.m_deviceCert, pairing.m_buid));
  // A refused or pending pairing saves nothing; the caller gets a sentinel and may retry with the
  // same Pairing.
  if (!reply.ok()) return pairingError(reply.error());

  usbmux::PairRecord record;
  record.HostID = identity.HostID;
  record.SystemBUID = pairing.m_buid;
  record.HostCertificate = identity.HostCertificate;
  record.HostPrivateKey = identity.HostPrivateKey;
  record.DeviceCertificate = *pairing.m_deviceCert;
  record.RootCertificate = identity.RootCertificate;
  record.RootPrivateKey = identity.RootPrivateKey;
  // The escrow bag is copied only when the reply carries it as data; otherwise the field keeps its
  // default.
  if (const plistx::Value* bag = plistx::Get(*reply, "EscrowBag"); bag && bag->AsData()) record.EscrowBag = *bag->AsData();
  record.WiFiMACAddress = wifi;
  // The record is returned only once saved, so a failed save fails Pair even though the device
  // already answered.
  TRY(saveRecord(m_dev, record));
  return record;
}

}  // namespace lockdown
