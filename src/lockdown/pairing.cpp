// Client::Pair: asks the device to trust this host and saves the record.
#include <fmt/format.h>

#include "lockdown/client.h"
#include "lockdown/pairing.h"

namespace lockdown {

namespace {

base::Result<std::string> readBUID() {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  auto buid = conn->ReadBUID();
  base::IgnoreErrorBecause(conn->Close(), "the identifier is read");
  return buid;
}

base::Status saveRecord(const usbmux::Device& dev, const usbmux::PairRecord& record) {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  base::Status saved = conn->SavePairRecord(dev.UDID, dev.DeviceID, record);
  base::IgnoreErrorBecause(conn->Close(), "the save has been answered");
  if (!saved.ok()) return base::Wrap(saved.error(), "save pair record");
  return base::Ok();
}

// Device answers that mean "not yet" or "no" become the pairing sentinels.
base::Error pairingError(const base::Error& err) {
  const std::string code = ErrorCode(err);
  if (code == "PasswordProtected") return ErrDeviceLocked;
  if (code == "UserDeniedPairing") return ErrUserDenied;
  if (code == "PairingDialogResponsePending") return ErrPairingPending;
  return err;
}

// Only the certificates and identifiers travel; the private keys stay here.
plistx::Dictionary pairRequest(const pairCerts& certs, const std::string& buid, const std::string& hostID) {
  return {{"Request", "Pair"},
          {"ProtocolVersion", "2"},
          {"PairRecord", plistx::Dictionary{{"DeviceCertificate", certs.device},
                                            {"HostCertificate", certs.host},
                                            {"RootCertificate", certs.root},
                                            {"SystemBUID", buid},
                                            {"HostID", hostID}}},
          {"PairingOptions", plistx::Dictionary{{"ExtendedPairingErrors", true}}}};
}

}  // namespace

base::Result<usbmux::PairRecord> Client::Pair(Pairing& pairing) {
  auto publicKey = GetValue("", "DevicePublicKey");
  if (!publicKey.ok()) return base::Wrap(publicKey.error(), "read DevicePublicKey");
  const plistx::Data* devicePub = publicKey->AsData();
  if (!devicePub) return base::Error("DevicePublicKey is not data");

  if (!pairing.m_certs || pairing.m_devicePub != *devicePub) {
    std::string buid = TRY(readBUID());
    pairCerts certs = TRY(makePairCerts(*devicePub));
    std::string hostID = TRY(newUUID());
    pairing.m_devicePub = *devicePub;
    pairing.m_buid = std::move(buid);
    pairing.m_hostID = std::move(hostID);
    pairing.m_certs = std::move(certs);
  }
  const pairCerts& certs = *pairing.m_certs;

  std::string wifi;
  if (auto address = GetValue("", "WiFiAddress"); address.ok() && address->AsString()) wifi = *address->AsString();

  auto reply = call(pairRequest(certs, pairing.m_buid, pairing.m_hostID));
  if (!reply.ok()) return pairingError(reply.error());

  usbmux::PairRecord record;
  record.HostID = pairing.m_hostID;
  record.SystemBUID = pairing.m_buid;
  record.HostCertificate = certs.host;
  record.HostPrivateKey = certs.hostKey;
  record.DeviceCertificate = certs.device;
  record.RootCertificate = certs.root;
  record.RootPrivateKey = certs.rootKey;
  if (const plistx::Value* bag = plistx::Get(*reply, "EscrowBag"); bag && bag->AsData()) record.EscrowBag = *bag->AsData();
  record.WiFiMACAddress = wifi;
  TRY(saveRecord(m_dev, record));
  return record;
}

}  // namespace lockdown
