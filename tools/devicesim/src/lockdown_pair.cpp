#include "lockdown_pair.h"

namespace devicesim {

namespace {

constexpr const char* kInvalidPairRecord = "InvalidPairRecord";

struct OfferedRecord {
  std::string hostID;
  X509Ptr root;
  X509Ptr host;
  X509Ptr device;
};

const plistx::Data* dataEntry(const plistx::Dictionary& d, std::string_view key) {
  const auto* value = plistx::Get(d, key);
  return value ? value->AsData() : nullptr;
}

// The record must hold the three certificates as PEM data and a HostID; the
// private keys never leave the host, so they must not be there.
std::optional<OfferedRecord> readOffer(const plistx::Dictionary& record) {
  const auto* rootPem = dataEntry(record, "RootCertificate");
  const auto* hostPem = dataEntry(record, "HostCertificate");
  const auto* devicePem = dataEntry(record, "DeviceCertificate");
  const auto hostID = plistx::String(plistx::Get(record, "HostID"));
  const auto* buid = plistx::Get(record, "SystemBUID");
  if (!rootPem || !hostPem || !devicePem || !hostID || hostID->empty() || !buid || !buid->IsString()) {
    return std::nullopt;
  }
  if (record.contains("HostPrivateKey") || record.contains("RootPrivateKey")) return std::nullopt;
  auto root = ParseCertificatePem(*rootPem);
  auto host = ParseCertificatePem(*hostPem);
  auto device = ParseCertificatePem(*devicePem);
  if (!root.ok() || !host.ok() || !device.ok()) return std::nullopt;
  return OfferedRecord{*hostID, std::move(*root), std::move(*host), std::move(*device)};
}

// The device certificate must carry this phone's key, and the root must
// have issued itself, the host certificate and the device certificate.
bool certificatesHold(const DeviceState& device, const OfferedRecord& offer) {
  return CertificateHasKey(offer.device.get(), device.Key()) && IssuedBy(offer.root.get(), offer.root.get()) &&
         IssuedBy(offer.host.get(), offer.root.get()) && IssuedBy(offer.device.get(), offer.root.get());
}

}  // namespace

PairAnswer HandlePair(DeviceState& device, const plistx::Dictionary& request) {
  const auto* record = plistx::Dict(plistx::Get(request, "PairRecord"));
  if (record == nullptr) return {kInvalidPairRecord, {}};
  auto offer = readOffer(*record);
  if (!offer || !certificatesHold(device, *offer)) return {kInvalidPairRecord, {}};
  if (std::string answer = device.NextPairingAnswer(); !answer.empty()) return {answer, {}};
  device.Trust(offer->hostID, TrustedHost{std::move(offer->root), std::move(offer->device)});
  return {"", device.EscrowBag()};
}

bool HandleUnpair(DeviceState& device, const plistx::Dictionary& request) {
  const auto* record = plistx::Dict(plistx::Get(request, "PairRecord"));
  const auto hostID = plistx::String(record ? plistx::Get(*record, "HostID") : plistx::Get(request, "HostID"));
  return hostID && device.Forget(*hostID);
}

}  // namespace devicesim
