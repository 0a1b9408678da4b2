/*
 * Answers lookups on a loaded device table: colour names by product type and code, battery makers
 * by serial prefix, and model facts. Both colour lookups share one template, and its two lambdas
 * choose which code field is compared and which name is returned. Each name found goes through
 * Text::In for the language.
 */
#include "devtable/table.h"

namespace devtable {
namespace {

// Walks the variants of productType and names the first whose code (picked
// by `code`) equals wanted.
template <typename CodeOf, typename NameOf>
std::optional<std::string> colorName(const Table& table, std::string_view productType,
                                     std::string_view wanted, std::string_view lang, CodeOf codeOf,
                                     NameOf nameOf) {
  // An empty code never matches, not even a variant whose code is also empty.
  if (wanted.empty()) return std::nullopt;
  auto it = table.colors.find(productType);
  if (it == table.colors.end()) return std::nullopt;
  for (const Color& color : it->second) {
    // The first match wins, so when several image groups give a type the same code, the name from
    // the earliest group is used.
    if (codeOf(color) == wanted) return nameOf(color).In(lang);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Table::BackColor(std::string_view productType, std::string_view code,
                                            std::string_view lang) const {
  return colorName(
      *this, productType, code, lang, [](const Color& c) -> const std::string& { return c.back; },
      [](const Color& c) -> const Text& { return c.backName; });
}

std::optional<std::string> Table::FrontColor(std::string_view productType, std::string_view code,
                                             std::string_view lang) const {
  return colorName(
      *this, productType, code, lang, [](const Color& c) -> const std::string& { return c.front; },
      [](const Color& c) -> const Text& { return c.frontName; });
}

std::optional<std::string> Table::BatteryMaker(std::string_view serial,
                                               std::string_view lang) const {
  if (serial.size() < 2) return std::nullopt;
  std::string prefix(serial.substr(0, 2));
  // ASCII only: the result must not depend on the process locale.
  for (char& c : prefix) {
    // Only ASCII a–z is raised, so serial "ab12" looks up "AB"; table prefixes are compared
    // exactly as stored.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  auto it = batteries.find(prefix);
  if (it == batteries.end()) return std::nullopt;
  return it->second.In(lang);
}

const Model& Table::ModelOf(std::string_view productType) const {
  // A shared empty Model, so the returned reference stays valid for unknown types too.
  static const Model kUnknown;
  auto it = models.find(productType);
  return it == models.end() ? kUnknown : it->second;
}

}  // namespace devtable
