/*
 * Converts a PairRecord to and from the dictionary form usbmuxd stores, one key per field under
 * the field's name. The two helpers read leniently: a missing key, or one holding another type,
 * becomes an empty string or empty data. So FromDictionary never fails, and Complete decides
 * afterwards whether the record is usable.
 */
#include "usbmux/pair_record.h"

namespace usbmux {
namespace {

std::string text(const plistx::Dictionary& dict, std::string_view key) {
  const plistx::Value* v = plistx::Get(dict, key);
  return v && v->AsString() ? *v->AsString() : std::string();
}

plistx::Data bytes(const plistx::Dictionary& dict, std::string_view key) {
  const plistx::Value* v = plistx::Get(dict, key);
  return v && v->AsData() ? *v->AsData() : plistx::Data();
}

}  // namespace

plistx::Dictionary ToDictionary(const PairRecord& r) {
  // Every field is written, empty ones included, so FromDictionary on this result gives back a
  // record equal to r.
  return {
      {"HostID", r.HostID},
      {"SystemBUID", r.SystemBUID},
      {"HostCertificate", r.HostCertificate},
      {"HostPrivateKey", r.HostPrivateKey},
      {"DeviceCertificate", r.DeviceCertificate},
      {"RootCertificate", r.RootCertificate},
      {"RootPrivateKey", r.RootPrivateKey},
      {"EscrowBag", r.EscrowBag},
      {"WiFiMACAddress", r.WiFiMACAddress},
  };
}

PairRecord FromDictionary(const plistx::Dictionary& d) {
  PairRecord r;
  r.HostID = text(d, "HostID");
  r.SystemBUID = text(d, "SystemBUID");
  r.HostCertificate = bytes(d, "HostCertificate");
  r.HostPrivateKey = bytes(d, "HostPrivateKey");
  r.DeviceCertificate = bytes(d, "DeviceCertificate");
  r.RootCertificate = bytes(d, "RootCertificate");
  r.RootPrivateKey = bytes(d, "RootPrivateKey");
  r.EscrowBag = bytes(d, "EscrowBag");
  r.WiFiMACAddress = text(d, "WiFiMACAddress");
  return r;
}

}  // namespace usbmux
