// The report section listing the serials the parts report now.
#include <fmt/format.h>

#include "inspect/checks/parts.h"
#include "inspect/checks/view.h"
#include "locales/messages.h"

namespace inspect {
namespace {

void addField(Section& s, std::string label, std::string value) {
  if (!value.empty()) s.Fields.push_back(Field{std::move(label), std::move(value)});
}

void addCameras(Section& s, std::string_view lang, const RawData& raw, std::string_view productType) {
  auto camera = raw.Parts.find("camera");
  if (camera == raw.Parts.end()) return;
  const bool faceID = hasFaceID(productType);
  for (const auto& [property, value] : camera->second) {
    std::optional<std::string> module = cameraModule(property.view());
    if (!module) continue;
    // Face ID modules on a model without Face ID are not parts of it.
    if (!faceID && module->starts_with("FrontIR")) continue;
    addField(s, cameraLabel(lang, property.view(), *module), partSerial(raw, "camera", property.view()));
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

std::pair<Section, bool> partsSection(std::string_view lang, const RawData& raw, const std::optional<Battery>& battery,
                                      std::string_view productType) {
  locales::Messages m = locales::In(lang);
  Section s;
  addCameras(s, lang, raw, productType);
  addField(s, m.PartCoverGlass(), screenSerial(partSerial(raw, "product", "coverglass-serial-number")));
  addField(s, m.PartPanel(), panelSerial(raw));
  addField(s, m.PartAmbientLight(), partSerial(raw, "product", "ambient-light-sensor-serial-num"));
  addField(s, m.PartBackGlass(), partSerial(raw, "product", "backglass-compass-serial-number"));
  addField(s, "nova-serial-num", partSerial(raw, "product", "nova-serial-num"));
  addField(s, m.PartTouch(), touchID(raw));
  addField(s, m.PartFingerprint(), partSerial(raw, "touchid", "SerialNumber"));
  addField(s, m.PartStorage(), partSerial(raw, "storage", "Serial Number"));
  if (battery) addField(s, m.CategoryBattery(), Trim(battery->Serial));
  if (s.Fields.empty()) return {std::move(s), false};
  s.Title = m.SectionParts();
  // The note promises a comparison only where the factory record was read.
  s.Note = raw.SysCfg ? m.PartsNote() : m.PartsNoteUncompared();
  return {std::move(s), true};
}

}  // namespace inspect
