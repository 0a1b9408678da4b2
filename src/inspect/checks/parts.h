// Part serial numbers as the parts report them now, the rules that make
// them comparable with the factory record, and the models' biometrics.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/checks/battery.h"
#include "inspect/collect/raw_data.h"
#include "inspect/checks/report.h"
#include "syscfg/syscfg.h"

namespace inspect {

class analysis;

// A property of a part group as text: a string unchanged; a byte string
// without its trailing zero bytes when that is UTF-8 without control
// characters other than tab, else all its bytes as lower-case hex. Any
// other kind, or a missing group or property, is empty. Not trimmed.
std::string partText(const RawData& raw, std::string_view group, std::string_view key);

// The serial a part reports: partText, trimmed, with placeholders made empty.
std::string partSerial(const RawData& raw, std::string_view group, std::string_view key);

// Whether a serial is only a filler: all X or x, all 0, or all F or f.
bool isPlaceholder(std::string_view serial);

// The text before the first "+": screen serials carry the panel's own
// serial first and maker details after it. A placeholder left over is empty.
std::string screenSerial(std::string_view serial);

// The current display panel serial: the product record, else the display's
// panel ID. Not cut.
std::string panelSerial(const RawData& raw);

// The fingerprint sensor's serial as the factory record keeps it: the
// 20-byte entry's bytes 4–19 as four groups of four bytes, each written in
// reverse byte order, in lower-case hex. None for any other length.
std::optional<std::string> fingerprintFactorySerial(const syscfg::Bytes& entry);

// The camera module named by a property "<module>[CameraModule]SerialNumString"
// ("Back", "FrontIRStructuredLightProjector"); none for other properties.
std::optional<std::string> cameraModule(std::string_view property);

// The catalogue key of a camera module's label ("Back" gives
// "partBackWide"); none for a module this program does not know.
std::optional<std::string_view> cameraKey(std::string_view module);

// The label of a camera property: its module's name in lang when the
// module is known, else the property name itself.
std::string cameraLabel(std::string_view lang, std::string_view property, std::string_view module);

// Models with Face ID and with Touch ID, by product type.
bool hasFaceID(std::string_view productType);
bool hasTouchID(std::string_view productType);

// Appends one comparison of a part (named by its label's catalogue key) with
// its factory record to the report: dated shows the parts' manufacture
// dates, screen marks a display part (whose serial repairs often copy, so a
// match is only info).
void factoryCheck(analysis& a, std::string_view labelKey, const std::string& factory, const std::string& current,
                  bool dated, bool screen);

// Whether the model gives its factory record (SysCfg) to a computer at all:
// iPhone 12 and later answer with an empty block. Unknown product types are
// taken to give it, so that a block that is missing there stays a finding.
bool modelGivesFactoryRecord(std::string_view productType);

// One serial a part reports now, under a key that is the same in every
// language: the catalogue key of its label ("partBattery", "partPanel"),
// else the name the device gives it ("nova-serial-num", an unknown camera
// module's property), which is also its label.
struct PartSerial {
  std::string Key;
  std::string Serial;
  bool operator==(const PartSerial&) const = default;
};

// The part serials the device reports now, in the order the parts section
// lists them; parts without a serial are left out.
std::vector<PartSerial> currentPartSerials(const RawData& raw, const std::optional<Battery>& battery,
                                           std::string_view productType);

// The label of a part key in lang: its catalogue text, or the key itself
// when the key is a name the device gave.
std::string partLabel(std::string_view lang, std::string_view key);

// The "Part serial numbers (current)" section, and whether it has a field.
std::pair<Section, bool> partsSection(std::string_view lang, const RawData& raw, const std::optional<Battery>& battery,
                                      std::string_view productType);

}  // namespace inspect
