// Face ID and Touch ID: what their drivers report about the sensors.
#include <algorithm>

#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"

namespace inspect {
namespace {

// The key and value named in the Face ID details, so the reader sees which driver value was
// judged; it is joined with " = 0" on a pass and passed as "key" to the failure message.
constexpr std::string_view kPearlKey = "ApplePearlSEPDriver PearlSelfTestResult";

// Yields the dictionary read for the part group name, or null when raw.Parts has no such group.
// The pointer points into raw and is valid only while raw is.
const plistx::Dictionary* group(const RawData& raw, const std::string& name) {
  auto found = raw.Parts.find(name);
  return found == raw.Parts.end() ? nullptr : &found->second;
}

// True only when the group's query was made and failed. Callers use it to tell "not read" apart
// from "read and absent".
bool failed(const RawData& raw, const std::string& name) { return raw.PartsFailed.contains(name); }

// Every biometric check shares the parts category; only the title key, status, value and detail
// vary.
Check biometricCheck(const analysis& a, std::string_view titleKey, Status status, std::string value,
                     std::string detail) {
  return KeyedCheck(a.lang, "categoryParts", titleKey, status, std::move(value), std::move(detail));
}

// What the Touch ID driver tells about its calibration, for the details.
std::string calibrationNote(const analysis& a, const std::string& source) {
  // With no source reported, the calibration note is empty.
  if (source.empty()) return {};
  // "FDR" gets a localised sentence; any other source is shown as raw driver key and value, e.g.
  // source "X" gives "MesaCalBlobSource = X".
  if (source == "FDR") return a.m.TouchIDCalibrationFDR();
  return "MesaCalBlobSource = " + source;
}

}  // namespace

bool hasFaceID(std::string_view productType) {
  // These two are in the Touch ID list but dated 2020 and 2022 in the model table, so the year
  // rule below would wrongly count them. They are excluded first.
  if (productType == "iPhone12,8" || productType == "iPhone14,6") return false;
  // "en" is passed because only Year is read here; the name's language does not matter.
  auto [model, known] = LookupModel(productType, "en");
  // Product types missing from the model table count as without Face ID.
  if (!known) return false;
  // Every known model from 2018 on counts, plus the two 2017 types that are listed by name. For
  // example, "iPhone10,3" (2017) passes only through the name test.
  return model.Year >= 2018 || productType == "iPhone10,3" || productType == "iPhone10,6";
}

bool hasTouchID(std::string_view productType) {
  // Product types not in this fixed list count as without Touch ID, whether they are known models
  // or not.
  static constexpr std::string_view kTouchID[] = {"iPhone8,1",  "iPhone8,2",  "iPhone8,4",  "iPhone9,1", "iPhone9,2",
                                                  "iPhone9,3",  "iPhone9,4",  "iPhone10,1", "iPhone10,2",
                                                  "iPhone10,4", "iPhone10,5", "iPhone12,8", "iPhone14,6"};
  // Exact, case-sensitive match over a linear scan.
  return std::find(std::begin(kTouchID), std::end(kTouchID), productType) != std::end(kTouchID);
}

void analysis::faceID() {
  // pearl is null when that group was not read; every lookup below guards on it.
  const plistx::Dictionary* pearl = group(raw, "pearl");
  const plistx::Value* fdr = pearl ? plistx::Get(*pearl, "FDRValidated") : nullptr;
  std::optional<bool> validated;
  // Only a real boolean sets validated. A missing or non-boolean value leaves it empty, which the
  // branches treat as unknown, not as false.
  if (fdr != nullptr && fdr->IsBool()) validated = plistx::Bool(*fdr);
  // result is empty when the pearl group is absent; otherwise it holds what NumberOf makes of the
  // self-test value.
  std::optional<int64_t> result = pearl ? NumberOf(plistx::Get(*pearl, "PearlSelfTestResult")) : std::nullopt;
  constexpr std::string_view title = "checkFaceID";

  // An explicit false validation is checked first, so it warns even when the self-test returned 0.
  // An empty optional never compares equal to false.
  if (validated == false) {
    add(biometricCheck(*this, title, Status::Warn, m.FaceIDFDRFailed(), m.FaceIDFDRFailedDetail()));
  } else if (result == 0) {
    // Reached only when result holds 0. validated can only be true here, because false was handled
    // above.
    std::string detail = std::string(kPearlKey) + " = 0";
    if (validated.has_value()) detail = m.JoinList(detail, m.FaceIDFDRPassed());
    add(biometricCheck(*this, title, Status::Pass, m.ValuePassed(), detail));
  } else if (result) {
    // Any nonzero code is reported as Info, with the key and code in the details.
    std::string detail = m.Format("faceIDFailedDetail", {{"key", std::string(kPearlKey)}, {"code", *result}});
    add(biometricCheck(*this, title, Status::Info, m.FaceIDFailed(*result), detail));
  } else if (hasFaceID(productType)) {
    // Also where the driver's query failed: the self test was not read, which
    // says nothing about whether the module is there.
    add(biometricCheck(*this, title, Status::Unknown, "", m.FaceIDUnread()));
  }
}

void analysis::touchID() {
  // The three driver values are read once up front and drive the whole branch order below.
  const std::string selfTest = partText(raw, "mesa", "MesaSelfTest");
  const std::string source = partText(raw, "mesadriver", "MesaCalBlobSource");
  const std::string serial = partSerial(raw, "touchid", "SerialNumber");
  const std::string calibration = calibrationNote(*this, source);
  constexpr std::string_view title = "checkTouchID";

  // Only the exact text "OK" passes. Any other non-empty text is a failed self-test and is shown
  // verbatim.
  if (selfTest == "OK") {
    add(biometricCheck(*this, title, Status::Pass, m.TouchIDSelfTestPassed(),
                       m.JoinSentences({"MesaSelfTest = OK", calibration})));
  } else if (!selfTest.empty()) {
    add(biometricCheck(*this, title, Status::Warn, m.TouchIDSelfTestFailed(selfTest),
                       m.JoinSentences({m.TouchIDSelfTestFailedDetail(selfTest), calibration})));
  } else if (!serial.empty() && source == "FDR") {
    // With no self-test, a serial plus FDR calibration is taken as the sensor being online.
    add(biometricCheck(*this, title, Status::Pass, m.TouchIDOnline(), m.TouchIDOnlineDetail()));
  } else if (group(raw, "touchid") || group(raw, "mesadriver")) {
    // A value whose query failed was not read: say so rather than claim the
    // sensor lacks it.
    std::vector<std::string> notes;
    // A missing serial is worded by cause: the query failed, or the sensor reported none.
    if (serial.empty()) notes.push_back(failed(raw, "touchid") ? m.TouchIDSerialUnread() : m.TouchIDNoSerial());
    // Any source other than FDR is noted, including an empty one, which is shown as "not
    // reported".
    if (source != "FDR") {
      notes.push_back(failed(raw, "mesadriver") ? m.TouchIDCalibrationUnread()
                                                 : m.TouchIDCalibrationOther(source.empty() ? m.ValueNotReported()
                                                                                            : source));
    }
    add(biometricCheck(*this, title, Status::Info, m.TouchIDFound(),
                       m.JoinSentences({m.JoinList(notes), m.TouchIDUnsure()})));
  } else if (hasTouchID(productType)) {
    // Empty Parts means no group was read at all, so nothing can be said about the sensor.
    if (raw.Parts.empty()) {
      add(biometricCheck(*this, title, Status::Unknown, "", m.PartsUnread()));
    } else if (failed(raw, "touchid") || failed(raw, "mesa") || failed(raw, "mesadriver")) {
      // The sensor's queries failed rather than came back empty: it may well
      // be there, so it is not reported missing.
      add(biometricCheck(*this, title, Status::Unknown, "", m.TouchIDUnread()));
    } else {
      // Reached only for a model that should have Touch ID: the parts were read, none of its three
      // queries failed, and neither the touchid nor the mesadriver group came back.
      add(biometricCheck(*this, title, Status::Warn, m.TouchIDMissing(), m.TouchIDMissingDetail()));
    }
  }
}

}  // namespace inspect
