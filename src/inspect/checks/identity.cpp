// The Identifiers checks: serial number, part number, logic-board serial,
// network addresses and IMEIs, each compared across the places that keep
// them (lockdown, the device tree, MobileGestalt and the factory record).
#include <algorithm>
#include <cctype>

#include "inspect/checks/analysis.h"
#include "inspect/text/runes.h"

namespace inspect {
namespace {

constexpr std::string_view kLockdown = "lockdown";
constexpr std::string_view kSysCfg = "SysCfg";

// One place a value is kept, and the value found there (empty: absent).
struct src {
  std::string name;
  std::string val;
};

// Both pieces joined, or empty unless both are there.
std::string both(const std::string& a, const std::string& b) { return a.empty() || b.empty() ? std::string() : a + b; }

// The comparison of the sources that have a value; none with fewer than two.
std::optional<Check> compareSources(const locales::Messages& m, const std::string& category, std::string title,
                                    bool identifier, const std::vector<src>& sources) {
  std::vector<const src*> kept;
  for (const src& s : sources) {
    if (!s.val.empty()) kept.push_back(&s);
  }
  if (kept.size() < 2) return std::nullopt;

  bool agree = std::all_of(kept.begin(), kept.end(), [&](const src* s) { return EqualFold(s->val, kept[0]->val); });
  std::vector<std::string> listed;
  for (const src* s : kept) listed.push_back(s->name + "=" + s->val);
  std::string list = m.JoinList(listed);

  Check c;
  c.Category = category;
  c.Title = std::move(title);
  c.Value = agree ? m.ValueConsistent() : m.ValueInconsistent();
  c.Status = agree ? Status::Pass : Status::Fail;
  c.Detail = agree ? list : m.JoinSentences(list, m.SourcesDisagree());
  if (kept.front()->name == kLockdown) {
    c.Read = Reading{.Value = kept.front()->val, .Date = {}, .ID = identifier};
    const src& last = sources.back();
    if (last.name == kSysCfg && !last.val.empty()) c.Factory = Reading{.Value = last.val, .Date = {}, .ID = identifier};
  }
  return c;
}

}  // namespace

void analysis::identity() {
  const std::string category = m.CategoryIdentity();
  const std::string deviceTree = m.SourceDeviceTree();
  auto newCheck = [&](std::string title, Status status, std::string value, std::string detail) {
    return MakeCheck(category, std::move(title), status, std::move(value), std::move(detail));
  };

  // Serial number: its format, then whether the other records agree.
  const std::string& serial = r.Summary.Serial;
  Check serialCheck = newCheck(m.CheckSerial(), Status::Pass, serial, {});
  switch (RuneCount(serial)) {
    case 0:
      serialCheck.Status = Status::Unknown;
      serialCheck.Detail = m.KeyNotRead("SerialNumber");
      break;
    case 12:
      mfg = DecodeSerial(serial, known ? model.Year : 0, now);
      if (mfg) {
        serialCheck.Detail = m.SerialLegacy12(mfg->Text(lang));
      } else {
        serialCheck.Status = Status::Warn;
        serialCheck.Detail = m.SerialLegacy12Bad();
      }
      break;
    case 10: serialCheck.Detail = m.SerialRandom(); break;
    case 11: serialCheck.Detail = m.SerialLegacy11(); break;
    default:
      serialCheck.Status = Status::Warn;
      serialCheck.Detail = m.SerialOddLength(static_cast<int64_t>(RuneCount(serial)));
  }
  std::optional<Check> serialSources =
      compareSources(m, category, m.CheckSerial(), true,
                     {{std::string(kLockdown), serial},
                      {deviceTree, v.platformStr({"IOPlatformSerialNumber", "serial-number"})},
                      {"MobileGestalt", v.gestaltStr("SerialNumber")},
                      {std::string(kSysCfg), v.sysText("SrNm")}});
  if (serialSources) {
    serialCheck.Factory = serialSources->Factory;
    serialCheck.Read = Reading{.Value = serial, .Date = {}, .ID = true};
    serialCheck.Detail = m.JoinSentences(std::vector<std::string>{serialCheck.Detail, serialSources->Detail});
    if (SeverityRank(serialSources->Status) > SeverityRank(serialCheck.Status)) {
      serialCheck.Value = serialSources->Value;
      serialCheck.Status = serialSources->Status;
    }
  }
  add(std::move(serialCheck));

  if (std::optional<Check> partNumber = compareSources(
          m, category, m.FieldPartNumber(), false,
          {{std::string(kLockdown), both(modelNumber, regionInfo)},
           {deviceTree, both(v.platformStr({"model-number"}), v.platformStr({"region-info"}))},
           {"MobileGestalt", both(v.gestaltStr("ModelNumber"), v.gestaltStr("RegionInfo"))},
           {std::string(kSysCfg), both(v.sysText("Mod#"), v.sysText("Regn"))}})) {
    add(std::move(*partNumber));
  }

  std::string board = v.str("MLBSerialNumber");
  if (!board.empty()) {
    if (std::optional<Check> boardCheck = compareSources(m, category, m.FieldBoardSerial(), true,
                                                         {{std::string(kLockdown), board},
                                                          {deviceTree, v.platformStr({"mlb-serial-number"})},
                                                          {std::string(kSysCfg), v.sysText("MLB#")}})) {
      add(std::move(*boardCheck));
    }
  }

  addresses();

  if (!telephony) return;
  auto imeiCheck = [&](std::string title, const std::string& imei) {
    if (imei.empty()) return add(newCheck(std::move(title), Status::Warn, {}, m.ImeiMissing()));
    size_t length = RuneCount(imei);
    if (length != 15) return add(newCheck(std::move(title), Status::Fail, imei, m.ImeiLength(int64_t(length))));
    if (LuhnValid(imei)) return add(newCheck(std::move(title), Status::Pass, imei, m.ImeiLuhnPassed()));
    add(newCheck(std::move(title), Status::Fail, imei, m.ImeiLuhnFailed()));
  };
  imeiCheck("IMEI", r.Summary.IMEI);
  std::string second = v.str("InternationalMobileEquipmentIdentity2");
  if (!second.empty()) imeiCheck("IMEI 2", second);
}

void analysis::addresses() {
  struct Pair {
    std::string title;
    std::string_view lockdownKey;
    std::string_view sysTag;
  };
  const Pair pairs[] = {{m.FieldWiFiAddress(), "WiFiAddress", "WMac"},
                        {m.FieldBluetoothAddress(), "BluetoothAddress", "BMac"},
                        {m.FieldCellularAddress(), "EthernetAddress", "EMac"}};
  for (const Pair& p : pairs) {
    std::string current = v.str(p.lockdownKey);
    std::string factory = v.sysMAC(p.sysTag);
    if (current.empty() || factory.empty()) continue;
    Check c;
    c.Category = m.CategoryIdentity();
    c.Title = p.title;
    c.Read = Reading{.Value = current, .Date = {}, .ID = true};
    c.Factory = Reading{.Value = factory, .Date = {}, .ID = true};
    if (EqualFold(current, factory)) {
      c.Value = m.ValueConsistent();
      c.Status = Status::Pass;
    } else {
      c.Value = m.ValueInconsistent();
      c.Status = Status::Warn;
      c.Detail = m.JoinSentences(m.FactoryValues(factory, current), m.AddressMismatchDetail());
    }
    add(std::move(c));
  }
}

}  // namespace inspect
