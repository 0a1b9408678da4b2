// The built-in names of models, sales regions and unit kinds.
#include <algorithm>
#include <array>
#include <cctype>

#include "inspect/checks/identity.h"
#include "inspect/text/runes.h"
#include "inspect/checks/view.h"
#include "locales/format.h"

namespace inspect {
namespace {

// One known product type with its display name and release year; LookupModel reads Year to decide
// Face ID.
struct ModelRow {
  std::string_view productType;
  std::string_view name;
  int year;
  std::string_view messageKey;  // a localised name replacing name, or empty
};

// Several product types share a name (e.g. two "iPhone 7" rows). find_if takes the first matching
// row, so each product type must appear once.
constexpr std::array kModels = {
    ModelRow{"iPhone8,1", "iPhone 6s", 2015, ""},
    ModelRow{"iPhone8,2", "iPhone 6s Plus", 2015, ""},
    ModelRow{"iPhone8,4", "iPhone SE (1st generation)", 2016, "modelSE1"},
    ModelRow{"iPhone9,1", "iPhone 7", 2016, ""},
    ModelRow{"iPhone9,3", "iPhone 7", 2016, ""},
    ModelRow{"iPhone9,2", "iPhone 7 Plus", 2016, ""},
    ModelRow{"iPhone9,4", "iPhone 7 Plus", 2016, ""},
    ModelRow{"iPhone10,1", "iPhone 8", 2017, ""},
    ModelRow{"iPhone10,4", "iPhone 8", 2017, ""},
    ModelRow{"iPhone10,2", "iPhone 8 Plus", 2017, ""},
    ModelRow{"iPhone10,5", "iPhone 8 Plus", 2017, ""},
    ModelRow{"iPhone10,3", "iPhone X", 2017, ""},
    ModelRow{"iPhone10,6", "iPhone X", 2017, ""},
    ModelRow{"iPhone11,2", "iPhone XS", 2018, ""},
    ModelRow{"iPhone11,4", "iPhone XS Max", 2018, ""},
    ModelRow{"iPhone11,6", "iPhone XS Max", 2018, ""},
    ModelRow{"iPhone11,8", "iPhone XR", 2018, ""},
    ModelRow{"iPhone12,1", "iPhone 11", 2019, ""},
    ModelRow{"iPhone12,3", "iPhone 11 Pro", 2019, ""},
    ModelRow{"iPhone12,5", "iPhone 11 Pro Max", 2019, ""},
    ModelRow{"iPhone12,8", "iPhone SE (2nd generation)", 2020, "modelSE2"},
    ModelRow{"iPhone13,1", "iPhone 12 mini", 2020, ""},
    ModelRow{"iPhone13,2", "iPhone 12", 2020, ""},
    ModelRow{"iPhone13,3", "iPhone 12 Pro", 2020, ""},
    ModelRow{"iPhone13,4", "iPhone 12 Pro Max", 2020, ""},
    ModelRow{"iPhone14,4", "iPhone 13 mini", 2021, ""},
    ModelRow{"iPhone14,5", "iPhone 13", 2021, ""},
    ModelRow{"iPhone14,2", "iPhone 13 Pro", 2021, ""},
    ModelRow{"iPhone14,3", "iPhone 13 Pro Max", 2021, ""},
    ModelRow{"iPhone14,6", "iPhone SE (3rd generation)", 2022, "modelSE3"},
    ModelRow{"iPhone14,7", "iPhone 14", 2022, ""},
    ModelRow{"iPhone14,8", "iPhone 14 Plus", 2022, ""},
    ModelRow{"iPhone15,2", "iPhone 14 Pro", 2022, ""},
    ModelRow{"iPhone15,3", "iPhone 14 Pro Max", 2022, ""},
    ModelRow{"iPhone15,4", "iPhone 15", 2023, ""},
    ModelRow{"iPhone15,5", "iPhone 15 Plus", 2023, ""},
    ModelRow{"iPhone16,1", "iPhone 15 Pro", 2023, ""},
    ModelRow{"iPhone16,2", "iPhone 15 Pro Max", 2023, ""},
    ModelRow{"iPhone17,3", "iPhone 16", 2024, ""},
    ModelRow{"iPhone17,4", "iPhone 16 Plus", 2024, ""},
    ModelRow{"iPhone17,1", "iPhone 16 Pro", 2024, ""},
    ModelRow{"iPhone17,2", "iPhone 16 Pro Max", 2024, ""},
    ModelRow{"iPhone17,5", "iPhone 16e", 2025, ""},
    ModelRow{"iPhone18,3", "iPhone 17", 2025, ""},
    ModelRow{"iPhone18,4", "iPhone Air", 2025, ""},
    ModelRow{"iPhone18,1", "iPhone 17 Pro", 2025, ""},
    ModelRow{"iPhone18,2", "iPhone 17 Pro Max", 2025, ""},
};

// A region code and the message key of its localised name.
struct RegionRow {
  std::string_view code;
  std::string_view messageKey;
};

// Codes are matched exactly after upper-casing. Some codes share a name: CL and C, TY and T, BZ
// and BR.
constexpr std::array kRegions = {
    RegionRow{"CH", "regionCH"}, RegionRow{"ZP", "regionZP"}, RegionRow{"TA", "regionTA"},
    RegionRow{"LL", "regionLL"}, RegionRow{"J", "regionJ"},   RegionRow{"KH", "regionKH"},
    RegionRow{"ZA", "regionZA"}, RegionRow{"B", "regionB"},   RegionRow{"C", "regionC"},
    RegionRow{"CL", "regionC"},  RegionRow{"X", "regionX"},   RegionRow{"FD", "regionFD"},
    RegionRow{"ZD", "regionZD"}, RegionRow{"T", "regionT"},   RegionRow{"TY", "regionT"},
    RegionRow{"Y", "regionY"},   RegionRow{"RU", "regionRU"}, RegionRow{"HN", "regionHN"},
    RegionRow{"TH", "regionTH"}, RegionRow{"MY", "regionMY"}, RegionRow{"PP", "regionPP"},
    RegionRow{"ID", "regionID"}, RegionRow{"VN", "regionVN"}, RegionRow{"AE", "regionAE"},
    RegionRow{"AB", "regionAB"}, RegionRow{"BR", "regionBR"}, RegionRow{"BZ", "regionBR"},
    RegionRow{"LZ", "regionLZ"}, RegionRow{"E", "regionE"},   RegionRow{"TU", "regionTU"},
    RegionRow{"PL", "regionPL"}, RegionRow{"KN", "regionKN"}, RegionRow{"KS", "regionKS"},
};

// Each byte is cast to unsigned char because toupper on a negative char is undefined. Multibyte
// characters pass through byte by byte.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// label and detail are message keys, formatted in lang.
UnitKind unitKind(std::string prefix, std::string_view lang, std::string_view label, Status status,
                  std::string_view detail) {
  return UnitKind{.Prefix = std::move(prefix),
                  .Label = locales::Format(lang, label),
                  .Status = status,
                  .Detail = locales::Format(lang, detail)};
}

}  // namespace

// Linear scan over the table; an unknown type yields an empty Model and false.
std::pair<Model, bool> LookupModel(std::string_view productType, std::string_view lang) {
  auto row = std::find_if(kModels.begin(), kModels.end(),
                          [&](const ModelRow& r) { return r.productType == productType; });
  if (row == kModels.end()) return {Model{}, false};
  // Only the three SE rows carry a key; their name is localised, and every other row keeps its
  // built-in name.
  std::string name = row->messageKey.empty() ? std::string(row->name) : locales::Format(lang, row->messageKey);
  return {Model{.Name = std::move(name), .Year = row->year}, true};
}

std::optional<std::string> RegionName(std::string_view regionInfo, std::string_view lang) {
  // For example, " ch/a" trims to "ch/a", cuts at '/' to "ch", and upper-cases to "CH". Without a
  // '/', find gives npos and the whole string is kept.
  std::string trimmed = Trim(regionInfo);
  std::string code = upper(std::string_view(trimmed).substr(0, trimmed.find('/')));
  auto row = std::find_if(kRegions.begin(), kRegions.end(), [&](const RegionRow& r) { return r.code == code; });
  // An unknown code, or an empty one, gives no name.
  if (row == kRegions.end()) return std::nullopt;
  return locales::Format(lang, row->messageKey);
}

UnitKind UnitKindOf(std::string_view modelNumber, std::string_view lang) {
  // An empty model number cannot be classed, so the kind is Unknown and the detail says the key
  // was not read.
  if (modelNumber.empty()) {
    return UnitKind{.Prefix = "",
                    .Label = locales::Format(lang, "unitUnknown"),
                    .Status = Status::Unknown,
                    .Detail = locales::Format(lang, "keyNotRead", {{"key", std::string("ModelNumber")}})};
  }
  // Only the first character counts, upper-cased, so "fg123" gives "F" and is classed as
  // refurbished.
  std::string prefix = upper(Runes(modelNumber).front());
  if (prefix == "M") return unitKind(prefix, lang, "unitRetail", Status::Pass, "unitRetailDetail");
  if (prefix == "F") return unitKind(prefix, lang, "unitRefurbished", Status::Warn, "unitRefurbishedDetail");
  if (prefix == "N") return unitKind(prefix, lang, "unitReplacement", Status::Warn, "unitReplacementDetail");
  if (prefix == "P") return unitKind(prefix, lang, "unitEngraved", Status::Info, "unitEngravedDetail");
  // A "3" prefix is the only kind that fails.
  if (prefix == "3") return unitKind(prefix, lang, "unitDemo", Status::Fail, "unitDemoDetail");
  // Any other first character is shown as an Info kind, with the prefix named in its detail.
  return UnitKind{.Prefix = prefix,
                  .Label = locales::Format(lang, "unitOther"),
                  .Status = Status::Info,
                  .Detail = locales::Format(lang, "unitOtherDetail", {{"prefix", prefix}})};
}

}  // namespace inspect
