// The Identifiers checks: serial number, part number, logic-board serial,
// network addresses and IMEIs, each compared across the places that keep
// them (lockdown, the device tree, MobileGestalt and the factory record).
#include <algorithm>
#include <cctype>

#include "inspect/checks/analysis.h"
#include "inspect/text/runes.h"

namespace inspect {
namespace {

// compareSources tests these names to decide whether a comparison sets Read (lockdown first) and
// Factory (SysCfg last).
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
std::optional<Check> compareSources(const locales::Messages& m, std::string_view lang, std::string_view titleKey,
                                    bool identifier, const std::vector<src>& sources) {
  // Pointers into sources, valid only for this call. Sources with empty values are skipped.
  std::vector<const src*> kept;
  for (const src& s : sources) {
    if (!s.val.empty()) kept.push_back(&s);
  }
  // Fewer than two values leaves nothing to compare, so no check is made.
  if (kept.size() < 2) return std::nullopt;

  // Each value is compared case-insensitively with the first kept one; "abc" and "ABC" agree.
  bool agree = std::all_of(kept.begin(), kept.end(), [&](const src* s) { return EqualFold(s->val, kept[0]->val); });
  std::vector<std::string> listed;
  for (const src* s : kept) listed.push_back(s->name + "=" + s->val);
  std::string list = m.JoinList(listed);

  Check c = KeyedCheck(lang, "categoryIdentity", titleKey, agree ? Status::Pass : Status::Fail,
                       agree ? m.ValueConsistent() : m.ValueInconsistent(),
                       agree ? list : m.JoinSentences(list, m.SourcesDisagree()));
  // Read is set only when lockdown holds a value. Factory needs the last listed source, not the
  // last kept one, to be SysCfg with a value.
  if (kept.front()->name == kLockdown) {
    c.Read = Reading{.Value = kept.front()->val, .Date = {}, .ID = identifier};
    const src& last = sources.back();
    if (last.name == kSysCfg && !last.val.empty()) c.Factory = Reading{.Value = last.val, .Date = {}, .ID = identifier};
  }
  return c;
}

}  // namespace

void analysis::identity() {
  // The device-tree label is localised because it shows in the listed sources.
  const std::string deviceTree = m.SourceDeviceTree();
  auto newCheck = [&](std::string_view titleKey, Status status, std::string value, std::string detail) {
    return KeyedCheck(lang, "categoryIdentity", titleKey, status, std::move(value), std::move(detail));
  };

  // Serial number: its format, then whether the other records agree.
  const std::string& serial = r.Summary.Serial;
  Check serialCheck = newCheck("checkSerial", Status::Pass, serial, {});
  // The format is classed by character count, not byte count. 12 characters is the only length
  // that is dated.
  switch (RuneCount(serial)) {
    case 0:
      serialCheck.Status = Status::Unknown;
      serialCheck.Detail = m.KeyNotRead("SerialNumber");
      break;
    case 12:
      // In this file, only a 12-character serial sets mfg, which deviceMade needs for dating
      // parts.
      mfg = DecodeSerial(serial, known ? model.Year : 0, now);
      if (mfg) {
        serialCheck.Detail = m.SerialLegacy12(mfg->Text(lang));
      } else {
        serialCheck.Status = Status::Warn;
        serialCheck.Problem = m.SerialProblemUndated(serial);
        serialCheck.Detail = m.SerialLegacy12Bad();
      }
      break;
    case 10: serialCheck.Detail = m.SerialRandom(); break;
    case 11: serialCheck.Detail = m.SerialLegacy11(); break;
    default:
      serialCheck.Status = Status::Warn;
      serialCheck.Problem =
          m.Format("serialProblemLength", {{"serial", serial}, {"count", static_cast<int64_t>(RuneCount(serial))}});
      serialCheck.Detail = m.SerialOddLength(static_cast<int64_t>(RuneCount(serial)));
  }
  // SysCfg is listed last so that a factory value, when present, becomes Factory.
  std::optional<Check> serialSources =
      compareSources(m, lang, "checkSerial", true,
                     {{std::string(kLockdown), serial},
                      {deviceTree, v.platformStr({"IOPlatformSerialNumber", "serial-number"})},
                      {"MobileGestalt", v.gestaltStr("SerialNumber")},
                      {std::string(kSysCfg), v.sysText("SrNm")}});
  if (serialSources) {
    serialCheck.Factory = serialSources->Factory;
    serialCheck.Read = Reading{.Value = serial, .Date = {}, .ID = true};
    serialCheck.Detail = m.JoinSentences(std::vector<std::string>{serialCheck.Detail, serialSources->Detail});
    // The comparison replaces value and status only when it is more severe. For example, a Warn
    // for length followed by a Fail for disagreement becomes Fail with Problem cleared, while a
    // Pass comparison leaves a Warn in place.
    if (SeverityRank(serialSources->Status) > SeverityRank(serialCheck.Status)) {
      serialCheck.Value = serialSources->Value;
      serialCheck.Status = serialSources->Status;
      serialCheck.Problem.clear();
    }
  }
  add(std::move(serialCheck));

  // Each source's part number is model number plus region, e.g. "MN" and "CH/A" give "MNCH/A". A
  // source lacking either half drops out.
  if (std::optional<Check> partNumber = compareSources(
          m, lang, "fieldPartNumber", false,
          {{std::string(kLockdown), both(modelNumber, regionInfo)},
           {deviceTree, both(v.platformStr({"model-number"}), v.platformStr({"region-info"}))},
           {"MobileGestalt", both(v.gestaltStr("ModelNumber"), v.gestaltStr("RegionInfo"))},
           {std::string(kSysCfg), both(v.sysText("Mod#"), v.sysText("Regn"))}})) {
    add(std::move(*partNumber));
  }

  // The board serial is compared only when lockdown reports one.
  std::string board = v.str("MLBSerialNumber");
  if (!board.empty()) {
    if (std::optional<Check> boardCheck = compareSources(m, lang, "fieldBoardSerial", true,
                                                         {{std::string(kLockdown), board},
                                                          {deviceTree, v.platformStr({"mlb-serial-number"})},
                                                          {std::string(kSysCfg), v.sysText("MLB#")}})) {
      add(std::move(*boardCheck));
    }
  }

  // Addresses run before the telephony return, so devices without cellular still get them.
  addresses();

  if (!telephony) return;
  // The titles are the same in every language; the keys are ids of their own.
  auto imeiCheck = [&](std::string title, std::string titleKey, const std::string& imei) {
    Check c = MakeCheck(m.CategoryIdentity(), std::move(title), Status::Pass, imei);
    c.CategoryKey = "categoryIdentity";
    c.TitleKey = std::move(titleKey);
    const size_t length = RuneCount(imei);
    if (imei.empty()) {
      c.Status = Status::Warn;
      c.Problem = m.ValueNotRead();
      c.Detail = m.ImeiMissing();
    } else if (length != 15) {
      c.Status = Status::Fail;
      c.Problem = m.Format("imeiLengthProblem", {{"imei", imei}, {"length", int64_t(length)}});
      c.Detail = m.ImeiLength(int64_t(length));
    } else if (LuhnValid(imei)) {
      c.Detail = m.ImeiLuhnPassed();
    } else {
      c.Status = Status::Fail;
      c.Problem = m.ImeiLuhnProblem(imei);
      c.Detail = m.ImeiLuhnFailed();
    }
    add(std::move(c));
  };
  imeiCheck("IMEI", "imei", r.Summary.IMEI);
  // The second IMEI is checked only when one is reported.
  std::string second = v.str("InternationalMobileEquipmentIdentity2");
  if (!second.empty()) imeiCheck("IMEI 2", "imei2", second);
}

void analysis::addresses() {
  struct Pair {
    std::string_view titleKey;
    std::string_view lockdownKey;
    std::string_view sysTag;
  };
  // Each entry pairs a lockdown key with the SysCfg tag holding the factory address.
  const Pair pairs[] = {{"fieldWiFiAddress", "WiFiAddress", "WMac"},
                        {"fieldBluetoothAddress", "BluetoothAddress", "BMac"},
                        {"fieldCellularAddress", "EthernetAddress", "EMac"}};
  for (const Pair& p : pairs) {
    std::string current = v.str(p.lockdownKey);
    std::string factory = v.sysMAC(p.sysTag);
    // A pair is compared only when both values are present; otherwise no check appears.
    if (current.empty() || factory.empty()) continue;
    // The Unknown status is a placeholder that both branches below replace.
    Check c = KeyedCheck(lang, "categoryIdentity", p.titleKey, Status::Unknown);
    c.Read = Reading{.Value = current, .Date = {}, .ID = true};
    c.Factory = Reading{.Value = factory, .Date = {}, .ID = true};
    // Addresses that differ only in letter case pass.
    if (EqualFold(current, factory)) {
      c.Value = m.ValueConsistent();
      c.Status = Status::Pass;
    } else {
      c.Value = m.ValueInconsistent();
      // A mismatch only warns here, while disagreeing identifiers above fail.
      c.Status = Status::Warn;
      c.Detail = m.JoinSentences(m.FactoryValues(factory, current), m.AddressMismatchDetail());
    }
    add(std::move(c));
  }
}

}  // namespace inspect
