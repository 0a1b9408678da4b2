// Reading part serials out of the IORegistry groups and the factory record.
#include <fmt/format.h>

#include <algorithm>

#include "inspect/checks/parts.h"
#include "inspect/checks/view.h"
#include "locales/format.h"

namespace inspect {
namespace {

// Camera serials are the properties ending in this suffix; cameraModule strips it, so
// "BackCameraModuleSerialNumString" becomes "Back".
constexpr std::string_view kSerialSuffix = "SerialNumString";
constexpr std::string_view kCameraSuffix = "CameraModule";

// Two lower-case digits per byte, so {0x0a, 0xff} gives "0aff".
std::string hex(const plistx::Data& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// An empty string never matches, so isPlaceholder("") is false; mixed sets such as "X0" match none
// of the three calls.
bool allOf(std::string_view s, std::string_view chars) {
  return !s.empty() && s.find_first_not_of(chars) == std::string_view::npos;
}

}  // namespace

// A string property is returned as it is; a data property goes through plistx::String and falls
// back to hex. Integers and other kinds give an empty string.
std::string partText(const RawData& raw, std::string_view group, std::string_view key) {
  auto found = raw.Parts.find(std::string(group));
  if (found == raw.Parts.end()) return {};
  const plistx::Value* v = plistx::Get(found->second, key);
  if (v == nullptr) return {};
  if (const std::string* s = v->AsString()) return *s;
  const plistx::Data* data = v->AsData();
  if (data == nullptr) return {};
  // Binary serials (some cameras report theirs so) stay readable as hex.
  return plistx::String(*v).value_or(hex(*data));
}

std::string partSerial(const RawData& raw, std::string_view group, std::string_view key) {
  std::string serial = Trim(partText(raw, group, key));
  return isPlaceholder(serial) ? std::string() : serial;
}

bool isPlaceholder(std::string_view serial) {
  return allOf(serial, "Xx") || allOf(serial, "0") || allOf(serial, "Ff");
}

// "ABC123+XYZ" gives "ABC123". Without a '+', find returns npos and substr keeps the whole text.
std::string screenSerial(std::string_view serial) {
  std::string_view cut = serial.substr(0, serial.find('+'));
  return isPlaceholder(cut) ? std::string() : std::string(cut);
}

// The display's Panel_ID is used only when the product record's serial is missing, empty after
// trimming, or a placeholder.
std::string panelSerial(const RawData& raw) {
  std::string serial = partSerial(raw, "product", "raw-panel-serial-number");
  return serial.empty() ? partSerial(raw, "display", "Panel_ID") : serial;
}

// Bytes 0–3 are skipped. Group 4 writes bytes 7, 6, 5, 4 and so on, giving 32 hex characters for
// the 16 bytes.
std::optional<std::string> fingerprintFactorySerial(const syscfg::Bytes& entry) {
  if (entry.size() != 20) return std::nullopt;
  std::string out;
  for (size_t group = 4; group < 20; group += 4) {
    for (size_t i = 0; i < 4; ++i) out += fmt::format("{:02x}", entry[group + 3 - i]);
  }
  return out;
}

// Only one trailing "CameraModule" is removed; "FrontIRStructuredLightProjectorSerialNumString"
// has none and keeps its whole prefix.
std::optional<std::string> cameraModule(std::string_view property) {
  if (!property.ends_with(kSerialSuffix)) return std::nullopt;
  std::string_view module = property.substr(0, property.size() - kSerialSuffix.size());
  if (module.ends_with(kCameraSuffix)) module.remove_suffix(kCameraSuffix.size());
  return std::string(module);
}

std::optional<std::string_view> cameraKey(std::string_view module) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"Back", "partBackWide"},
      {"BackTele", "partBackTele"},
      {"BackSuperWide", "partBackUltraWide"},
      {"Front", "partFront"},
      {"FrontIR", "partFaceIDCamera"},
      {"FrontIRStructuredLightProjector", "partFaceIDProjector"},
  };
  // The match is exact and case-sensitive, so "back" is unknown.
  auto known = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& k) { return k.first == module; });
  if (known == std::end(kKeys)) return std::nullopt;
  return known->second;
}

std::string cameraLabel(std::string_view lang, std::string_view property, std::string_view module) {
  std::optional<std::string_view> key = cameraKey(module);
  // An unknown module keeps its raw property name as its label.
  return key ? locales::Format(lang, *key) : std::string(property);
}

}  // namespace inspect
