// Replaced parts: the factory record of each part against the serial it
// reports now, and parts made after the device.
#include <charconv>
#include <chrono>
#include <fmt/format.h>

#include "inspect/text/time_text.h"
#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"
#include "inspect/collect/error_text.h"
#include "services/errors.h"
#include "syscfg/syscfg.h"

namespace inspect {
namespace {

// One row of the factory record: the SysCfg entry naming the part fitted at
// the factory, and how to read the part's serial now.
struct factoryRow {
  const char* labelKey;
  const char* tag;
  std::string (*current)(const analysis& a);
  bool screen;
};

std::string batterySerial(const analysis& a) {
  // No battery was read: its serial is simply not known.
  return a.r.Battery ? Trim(a.r.Battery->Serial) : std::string();
}
std::string backCamera(const analysis& a) { return partSerial(a.raw, "camera", "BackCameraModuleSerialNumString"); }
std::string frontCamera(const analysis& a) { return partSerial(a.raw, "camera", "FrontCameraModuleSerialNumString"); }
std::string displayPanel(const analysis& a) { return panelSerial(a.raw); }
std::string coverGlass(const analysis& a) { return partSerial(a.raw, "product", "coverglass-serial-number"); }

constexpr factoryRow kFactoryRows[] = {
    {"partBattery", "Batt", batterySerial, false},
    {"partBackWide", "BCMS", backCamera, false},
    {"partFront", "FCMS", frontCamera, false},
    {"partDisplayPanel", "LCM#", displayPanel, true},
    {"partCoverGlass", "MtSN", coverGlass, true},
};

Check partsCheck(const analysis& a, std::string_view titleKey, Status status, std::string value, std::string detail) {
  return KeyedCheck(a.lang, "categoryParts", titleKey, status, std::move(value), std::move(detail));
}

// Why the factory record could not be compared, as a check; none when
// MobileGestalt was not asked at all. A phone that does not give the record
// (its model, or its iOS version) is told so as info: nothing failed, and
// replaced parts then show only by their dates and in iOS's own history.
// A record that should have come and did not is unknown.
std::optional<Check> factoryUnreadCheck(const analysis& a) {
  const RawData& raw = a.raw;
  auto notOffered = [&](std::string detail) {
    return partsCheck(a, "checkFactoryRecord", Status::Info, a.m.FactoryNotOffered(), std::move(detail));
  };
  auto unread = [&](std::string detail) { return partsCheck(a, "checkFactoryRecord", Status::Unknown, "", detail); };
  const bool modelGives = modelGivesFactoryRecord(a.productType);
  if (raw.SysCfgErr) {
    if (!modelGives && base::Is(*raw.SysCfgErr, syscfg::ErrNotSysCfg)) return notOffered(a.m.FactoryNotOfferedModel());
    return unread(a.m.JoinSentences(a.m.FactoryUnread(), ErrorText(a.lang, *raw.SysCfgErr)));
  }
  if (raw.GestaltErr) {
    if (base::Is(*raw.GestaltErr, services::ErrGestaltDisabled)) return notOffered(a.m.FactoryNotOfferedIOS());
    return unread(a.m.JoinSentences(a.m.FactoryUnread(), ErrorText(a.lang, *raw.GestaltErr)));
  }
  if (raw.Gestalt) return modelGives ? unread(a.m.FactoryUnread()) : notOffered(a.m.FactoryNotOfferedModel());
  return std::nullopt;
}

}  // namespace

bool modelGivesFactoryRecord(std::string_view productType) {
  constexpr std::string_view kPrefix = "iPhone";
  constexpr int kFirstWithout = 13;  // iPhone13,x: the iPhone 12 family
  if (!productType.starts_with(kPrefix)) return true;
  int family = 0;
  const char* begin = productType.data() + kPrefix.size();
  const char* end = productType.data() + productType.size();
  auto [next, ec] = std::from_chars(begin, end, family);
  if (ec != std::errc() || next == end || *next != ',') return true;
  return family < kFirstWithout;
}

void factoryCheck(analysis& a, std::string_view labelKey, const std::string& factory, const std::string& current,
                  bool dated, bool screen) {
  const std::string label = locales::Format(a.lang, labelKey);
  auto dateOf = [&](const std::string& serial) {
    if (!dated || serial.empty()) return std::string();
    std::optional<Time> made = PartDate(serial, a.now, a.deviceMade());
    return made ? DayText(*made) : std::string();
  };
  auto shown = [&](const Reading& r) {
    return r.Date.empty() ? r.Value : a.m.SerialWithDate(r.Value, r.Date);
  };
  Check c;
  c.Category = a.m.CategoryParts();
  c.CategoryKey = "categoryParts";
  c.Title = a.m.CheckPartFactory(label);
  c.TitleKey = "checkPartFactory." + std::string(labelKey);
  c.Short = label;
  // Part serials identify the phone's own parts: hidden with the other identifiers.
  c.Factory = Reading{factory, dateOf(factory), !factory.empty()};
  c.Read = Reading{current, dateOf(current), !current.empty()};
  if (current.empty()) {
    c.Status = Status::Unknown;
    c.Detail = a.m.FactoryCurrentUnread(shown(c.Factory));
  } else if (EqualFold(factory, current)) {
    c.Status = screen ? Status::Info : Status::Pass;
    c.Value = a.m.ValueConsistent();
    c.Detail = a.m.JoinSentences(a.m.FactorySame(shown(c.Read)),
                                 screen ? a.m.FactoryScreenMatchDetail() : a.m.FactoryMatchDetail());
  } else {
    c.Status = Status::Warn;
    c.Value = a.m.ValueInconsistent();
    c.Detail = a.m.JoinSentences(a.m.FactoryValues(shown(c.Factory), shown(c.Read)), a.m.FactoryMismatchDetail());
  }
  a.add(std::move(c));
}

void analysis::factory() {
  if (!raw.SysCfg) {
    if (std::optional<Check> check = factoryUnreadCheck(*this)) add(std::move(*check));
    return;
  }
  for (const factoryRow& row : kFactoryRows) {
    std::string factory = v.sysText(row.tag);
    if (factory.empty()) continue;
    std::string current = row.current(*this);
    if (row.screen) {
      factory = screenSerial(factory);
      current = screenSerial(current);
      if (factory.empty()) continue;
    }
    factoryCheck(*this, row.labelKey, factory, current, true, row.screen);
  }
  const syscfg::Bytes* sensor = v.sys("NSrN");
  std::optional<std::string> fingerprint = sensor ? fingerprintFactorySerial(*sensor) : std::nullopt;
  if (fingerprint) {
    factoryCheck(*this, "partFingerprint", *fingerprint, partSerial(raw, "touchid", "SerialNumber"), false, false);
  }
}

void analysis::partDates() {
  std::optional<Time> device = deviceMade();
  if (!device) return;
  std::map<std::string, std::string> parts;
  if (auto camera = raw.Parts.find("camera"); camera != raw.Parts.end()) {
    for (const auto& [property, value] : camera->second) {
      std::optional<std::string> module = cameraModule(std::string_view(property));
      if (!module) continue;
      std::string serial = partSerial(raw, "camera", std::string_view(property));
      // Two properties naming one label: the first with a serial stays.
      std::string& kept = parts[cameraLabel(lang, std::string_view(property), *module)];
      if (kept.empty()) kept = serial;
    }
  }
  parts[m.PartCoverGlass()] = screenSerial(partSerial(raw, "product", "coverglass-serial-number"));
  parts[m.PartDisplayPanel()] = screenSerial(panelSerial(raw));

  auto [newer, dated] = partsNewer(parts);
  if (!newer.empty()) {
    std::vector<std::string> listed;
    for (const newerPart& p : newer) listed.push_back(m.LabelValue(p.name, m.SerialWithDate(p.serial, DayText(p.made))));
    std::string detail = m.JoinSentences(m.DeviceMadeOn(DayText(*device)), m.JoinList(listed));
    add(partsCheck(*this, "checkPartDates", Status::Warn, m.PartsNewer(static_cast<int64_t>(newer.size())),
                   m.JoinSentences(detail, m.PartsNewerDetail())));
  } else if (!raw.SysCfg && dated > 0) {
    std::string detail =
        m.Format("partsNotNewerDetail", {{"count", static_cast<int64_t>(dated)}, {"date", DayText(*device)}});
    add(partsCheck(*this, "checkPartDates", Status::Pass, m.PartsNotNewer(), detail));
  }
}

}  // namespace inspect
