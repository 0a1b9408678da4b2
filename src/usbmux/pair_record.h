// The host's pairing record for one device, kept by usbmuxd.
#pragma once

#include <string>

#include "base/result.h"
#include "plistx/value.h"

namespace usbmux {

struct PairRecord {
  std::string HostID;          // random version-4 UUID, upper case
  std::string SystemBUID;      // the host system identifier usbmuxd reports
  plistx::Data HostCertificate;
  plistx::Data HostPrivateKey;  // secret: never logged or shown
  plistx::Data DeviceCertificate;
  plistx::Data RootCertificate;
  plistx::Data RootPrivateKey;  // secret: never logged or shown
  plistx::Data EscrowBag;
  std::string WiFiMACAddress;

  // A record counts only when these three are present.
  bool Complete() const { return !HostID.empty() && !HostCertificate.empty() && !HostPrivateKey.empty(); }

  bool operator==(const PairRecord&) const = default;
};

// The record as a dictionary whose keys are the field names.
plistx::Dictionary ToDictionary(const PairRecord& record);
// Reads the fields back; a field of the wrong kind stays empty.
PairRecord FromDictionary(const plistx::Dictionary& dict);

}  // namespace usbmux
