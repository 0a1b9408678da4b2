// Reading the members of a table file's JSON objects by name without regard
// to letter case, with the types the file format allows. Internal to the
// table parser.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace devtable::detail {

// Keeps document order, so that of two members whose names differ only in
// case the later one wins, as a repeated member would.
using Json = nlohmann::ordered_json;

class JsonFields {
 public:
  // The members of value, an object. null reads as an object without
  // members; any other kind fails. where names value in error texts
  // ("cpus[2]"; empty for the document itself).
  static base::Result<JsonFields> Of(const Json& value, std::string where);

  // The string member named name, in any letter case. A missing or null
  // member reads as empty; any other kind fails.
  base::Result<std::string> String(std::string_view name) const;

  using ElementFn = std::function<base::Status(const Json& element, const std::string& where)>;
  // Calls each for every element of the array member named name, in any
  // letter case, stopping at the first error. A missing or null member has
  // no elements; any other kind fails.
  base::Status Each(std::string_view name, const ElementFn& each) const;

 private:
  const Json* find(std::string_view name) const;
  std::string path(std::string_view name) const;

  std::map<std::string, const Json*, std::less<>> m_members;  // lower-case name → value
  std::string m_where;
};

}  // namespace devtable::detail
