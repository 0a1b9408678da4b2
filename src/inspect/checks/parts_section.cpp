// The part serials the device reports now, and the report section listing
// them.
#include <fmt/format.h>

#include <cctype>

#include "inspect/checks/parts.h"
#include "inspect/checks/view.h"
#include "locales/format.h"
#include "locales/messages.h"

namespace inspect {
namespace {

void add(std::vector<PartSerial>& parts, std::string key, std::string serial) {
  if (!serial.empty()) parts.push_back(PartSerial{std::move(key), std::move(serial)});
}

void addCameras(std::vector<PartSerial>& parts, const RawData& raw, std::string_view productType) {
  auto camera = raw.Parts.find("camera");
  if (camera == raw.Parts.end()) return;
  const bool faceID = hasFaceID(productType);
  for (const auto& [property, value] : camera->second) {
    std::optional<std::string> module = cameraModule(property.view());
    if (!module) continue;
    // Face ID modules on a model without Face ID are not parts of it.
    if (!faceID && module->starts_with("FrontIR")) continue;
    std::string key(cameraKey(*module).value_or(property.view()));
    add(parts, std::move(key), partSerial(raw, "camera", property.view()));
  }
}

// The touch controller's ID, an unsigned 64-bit number that may arrive
// stored as a signed one.
std::string touchID(const RawData& raw) {
  auto touch = raw.Parts.find("touch");
  if (touch == raw.Parts.end()) return {};
  const plistx::Value* id = plistx::Get(touch->second, "Multitouch ID");
  if (id == nullptr) return {};
  if (id->IsInteger()) return fmt::format("{}", static_cast<uint64_t>(plistx::Int(*id)));
  std::optional<int64_t> real = id->IsReal() ? NumberOf(id) : std::nullopt;
  return real && *real >= 0 ? fmt::format("{}", *real) : std::string();
}

}  // namespace

std::vector<PartSerial> currentPartSerials(const RawData& raw, const std::optional<Battery>& battery,
                                           std::string_view productType) {
  std::vector<PartSerial> parts;
  addCameras(parts, raw, productType);
  add(parts, "partCoverGlass", screenSerial(partSerial(raw, "product", "coverglass-serial-number")));
  add(parts, "partPanel", panelSerial(raw));
  add(parts, "partAmbientLight", partSerial(raw, "product", "ambient-light-sensor-serial-num"));
  add(parts, "partBackGlass", partSerial(raw, "product", "backglass-compass-serial-number"));
  add(parts, "nova-serial-num", partSerial(raw, "product", "nova-serial-num"));
  add(parts, "partTouch", touchID(raw));
  add(parts, "partFingerprint", partSerial(raw, "touchid", "SerialNumber"));
  add(parts, "partStorage", partSerial(raw, "storage", "Serial Number"));
  if (battery) add(parts, "partBattery", Trim(battery->Serial));
  return parts;
}

std::string partLabel(std::string_view lang, std::string_view key) {
  // Catalogue keys of parts are "part" and a capital; the device's own
  // names are lower case or a camera property ("BackTele…SerialNumString").
  const bool catalogued = key.size() > 4 && key.starts_with("part") && std::isupper(static_cast<unsigned char>(key[4]));
  return catalogued ? locales::Format(lang, key) : std::string(key);
}

std::pair<Section, bool> partsSection(std::string_view lang, const RawData& raw, const std::optional<Battery>& battery,
                                      std::string_view productType) {
  locales::Messages m = locales::In(lang);
  Section s;
  for (const PartSerial& part : currentPartSerials(raw, battery, productType)) {
    s.Fields.push_back(Field{partLabel(lang, part.Key), part.Serial});
  }
  if (s.Fields.empty()) return {std::move(s), false};
  s.Title = m.SectionParts();
  // The note promises a comparison only where the factory record was read.
  s.Note = raw.SysCfg ? m.PartsNote() : m.PartsNoteUncompared();
  return {std::move(s), true};
}

}  // namespace inspect
