// The identifier values a report shows, for hiding them on request.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <set>

#include "inspect/checks/report.h"
#include "locales/messages.h"

namespace inspect {
namespace {

// The lockdown keys whose values identify the device. Besides the serials,
// addresses and IMEIs this holds the MEID and the baseband serial, which the
// identifiers and cellular sections show too.
constexpr std::array<std::string_view, 11> kIdentifierKeys{
    "SerialNumber",    "MLBSerialNumber",  "UniqueChipID",     "UniqueDeviceID",
    "InternationalMobileEquipmentIdentity", "InternationalMobileEquipmentIdentity2",
    "WiFiAddress",     "BluetoothAddress", "EthernetAddress",  "MobileEquipmentIdentifier",
    "BasebandSerialNumber"};

bool isIdentifierKey(std::string_view key) {
  return std::find(kIdentifierKeys.begin(), kIdentifierKeys.end(), key) != kIdentifierKeys.end();
}

class collector {
 public:
  void add(const std::string& value) {
    if (value.empty() || !m_seen.insert(value).second) return;
    m_values.push_back(value);
  }
  std::vector<std::string> take() { return std::move(m_values); }

 private:
  std::set<std::string> m_seen;
  std::vector<std::string> m_values;
};

// The ECID in the raw group is decimal; the identifiers section shows it in
// hexadecimal, which must be hidden as well.
std::string hexOfDecimal(const std::string& decimal) {
  if (decimal.empty() || decimal.front() == '-') return {};
  errno = 0;
  char* end = nullptr;
  unsigned long long n = std::strtoull(decimal.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n == 0) return {};
  return fmt::format("{:X}", n);
}

// The labels of the identifiers and cellular sections whose values are
// identifiers, in the report's language.
std::set<std::string> identifierLabels(const locales::Messages& m) {
  return {m.CheckSerial(),      "UDID",
          "ECID",               "IMEI",
          "IMEI 2",             "MEID",
          m.FieldBoardSerial(), m.FieldWiFiAddress(),
          m.FieldBluetoothAddress(), m.FieldCellularAddress(),
          m.FieldBasebandSerial()};
}

}  // namespace

std::vector<std::string> Report::Identifiers() const {
  collector ids;
  ids.add(UDID);
  ids.add(Summary.Serial);
  ids.add(Summary.IMEI);
  for (const RawGroup& group : Raw) {
    if (group.Source != "lockdown") continue;
    for (const Field& item : group.Items) {
      if (!isIdentifierKey(item.Label)) continue;
      ids.add(item.Value);
      if (item.Label == "UniqueChipID") ids.add(hexOfDecimal(item.Value));
    }
  }
  locales::Messages m = locales::In(Lang);
  std::set<std::string> labels = identifierLabels(m);
  std::set<std::string> titles{m.CategoryIdentity(), m.CategoryCellular()};
  for (const Section& s : Sections) {
    if (!titles.contains(s.Title)) continue;
    for (const Field& f : s.Fields) {
      if (labels.contains(f.Label)) ids.add(f.Value);
    }
  }
  for (const Check& c : Checks) {
    if (c.Factory.ID) ids.add(c.Factory.Value);
    if (c.Read.ID) ids.add(c.Read.Value);
  }
  // The parts' serial numbers are identifiers too: each names one part of
  // this one phone.
  for (const Section& s : Sections) {
    if (s.Title != m.SectionParts()) continue;
    for (const Field& f : s.Fields) ids.add(f.Value);
  }
  if (Battery) ids.add(Battery->Serial);
  if (Previous) {
    for (const std::string& serial : Previous->Serials) ids.add(serial);
  }
  return ids.take();
}

}  // namespace inspect
