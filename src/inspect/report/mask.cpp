/*
 * Produces a copy of a report with device identifiers hidden. Masked builds one IDMasker from
 * Report::Identifiers through MaskerFor and passes each text field of the copy through Apply,
 * which replaces every occurrence of a known identifier with its MaskID form. Raw groups also mask
 * whole any value whose key is listed in kRawIdentifierKeys or contains "serial", so values stored
 * in forms that never match a collected identifier are hidden too.
 */
#include "inspect/report/mask.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "inspect/text/runes.h"

namespace inspect {
namespace {

// Raw keys whose values identify the device or one of its parts, besides
// every key with "serial" in its name: lockdown's, the factory record's
// (SysCfg tags) and the IORegistry's. Their values are masked whole, since
// the sources keep them in forms the report does not show (a hardware
// address as bare hexadecimal bytes, a part serial with its suffixes).
constexpr std::array<std::string_view, 24> kRawIdentifierKeys{
    "UniqueChipID", "UniqueDeviceID", "InternationalMobileEquipmentIdentity",
    "InternationalMobileEquipmentIdentity2", "MobileEquipmentIdentifier", "WiFiAddress", "BluetoothAddress",
    "EthernetAddress", "DieID", "IOPlatformUUID", "Panel_ID", "Multitouch ID", "SrNm", "MLB#", "WMac", "BMac",
    "EMac", "Batt", "FCMS", "BCMS", "MtSN", "NSrN", "LCM#", "UDID"};

// An exact list match is tried first; otherwise the key is lower-cased byte by byte, so
// "SerialNumber" and "MLBSerialNumber" both match.
bool namesIdentifier(std::string_view key) {
  if (std::find(kRawIdentifierKeys.begin(), kRawIdentifierKeys.end(), key) != kRawIdentifierKeys.end()) return true;
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("serial") != std::string::npos;
}

void maskIn(const IDMasker& m, std::string& text) { text = m.Apply(text); }

void maskReading(const IDMasker& m, Reading& r) {
  maskIn(m, r.Value);
  maskIn(m, r.Date);
}

void maskCheck(const IDMasker& m, Check& c) {
  for (std::string* text : {&c.Category, &c.Title, &c.Value, &c.Detail, &c.Short, &c.Problem}) maskIn(m, *text);
  maskReading(m, c.Factory);
  maskReading(m, c.Read);
}

void maskFields(const IDMasker& m, std::vector<Field>& fields) {
  for (Field& f : fields) {
    maskIn(m, f.Label);
    maskIn(m, f.Value);
  }
}

void maskSummary(const IDMasker& m, Summary& s) {
  for (std::string* text : {&s.DeviceName, &s.Marketing, &s.ProductType, &s.Capacity, &s.Color, &s.ColorName,
                            &s.ColorHex, &s.IOS, &s.Region, &s.ModelNumber, &s.Serial, &s.IMEI}) {
    maskIn(m, *text);
  }
}

void maskRaw(const IDMasker& m, RawGroup& group) {
  for (Field& item : group.Items) {
    item.Value = namesIdentifier(item.Label) && !item.Value.empty() ? MaskID(item.Value) : m.Apply(item.Value);
  }
}

}  // namespace

std::string MaskID(std::string_view id) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t colon = id.find(':', start);
    parts.push_back(id.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Exactly six colon-separated parts count as a hardware address: "aa:bb:cc:dd:ee:ff" becomes
  // "aa:bb:cc:**:ee:ff"; any other count, including one with empty parts such as "a::b", falls to
  // the length rule.
  if (parts.size() == 6) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ":" : "") + std::string(i == 3 ? "**" : parts[i]);
    return out;
  }
  const std::vector<std::string_view> chars = Runes(id);
  // Example: "ABC123" (six characters) becomes "******", and "C02XK1ABCDEF" (twelve) becomes
  // "C02***DEF".
  if (chars.size() <= 6) return std::string(chars.size(), '*');
  std::string out;
  for (size_t i = 0; i < 3; ++i) out += chars[i];
  out += "***";
  for (size_t i = chars.size() - 3; i < chars.size(); ++i) out += chars[i];
  return out;
}

// Empty identifiers are dropped because an empty prefix would match at every position in Apply.
// The stable sort puts longer identifiers first, so find_if in Apply meets a longer identifier
// before a shorter one it begins with; equal lengths keep their input order.
IDMasker::IDMasker(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    if (!id.empty()) m_pairs.emplace_back(id, MaskID(id));
  }
  std::stable_sort(m_pairs.begin(), m_pairs.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

// Example: with "ABCDEFGH" and "ABCD" known, "xABCDEFGHy" copies "x", matches the longer one at
// index 1, appends "ABC***FGH", jumps eight bytes and copies "y". Matching compares bytes, so it
// is case-sensitive.
std::string IDMasker::Apply(std::string_view text) const {
  if (m_pairs.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    auto found = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const auto& p) { return rest.starts_with(p.first); });
    if (found == m_pairs.end()) {
      out += text[i++];
      continue;
    }
    out += found->second;
    i += found->first.size();
  }
  return out;
}

IDMasker MaskerFor(const Report& report) { return IDMasker(report.Identifiers()); }

Report Masked(const Report& report) {
  const IDMasker m = MaskerFor(report);
  // Works on a copy, leaving the caller's report with its clear values.
  Report r = report;
  maskIn(m, r.UDID);
  maskSummary(m, r.Summary);
  for (Check& c : r.Checks) maskCheck(m, c);
  for (Section& s : r.Sections) {
    maskIn(m, s.Title);
    maskIn(m, s.Note);
    maskFields(m, s.Fields);
  }
  if (r.Battery) {
    for (std::string* text : {&r.Battery->Serial, &r.Battery->Maker, &r.Battery->LogFile, &r.Battery->LogNote}) {
      maskIn(m, *text);
    }
  }
  for (AppEntry& a : r.Apps) {
    for (std::string* text : {&a.BundleID, &a.Name, &a.Version, &a.Type, &a.Reason}) maskIn(m, *text);
  }
  for (ProfileEntry& p : r.Profiles) {
    for (std::string* text : {&p.Identifier, &p.Name, &p.Organization}) maskIn(m, *text);
  }
  for (std::string& item : r.Manual) maskIn(m, item);
  for (std::string& item : r.Errors) maskIn(m, item);
  // Raw groups use maskRaw instead of maskIn, so keyed identifier values are hidden even when the
  // masker has no match for them.
  for (RawGroup& g : r.Raw) maskRaw(m, g);
  if (r.Previous) {
    maskIn(m, r.Previous->Station);
    for (std::string& serial : r.Previous->Serials) maskIn(m, serial);
  }
  return r;
}

}  // namespace inspect
