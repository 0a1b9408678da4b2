/*
 * Wraps a JSON object for member lookup that ignores case. Of indexes the members by lower-case
 * name as pointers into the given value, so that value must outlive the JsonFields. String and
 * Each find members through find and name them in errors with path, giving texts such as "json:
 * cpus[2].name is a number, want a string".
 */
#include "devtable/json_fields.h"

#include <fmt/format.h>

namespace devtable::detail {
namespace {

// Only ASCII letters fold: the member names of the format are ASCII.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

base::Error wrongKind(const std::string& where, const Json& value, std::string_view want) {
  // The article follows the type name, for example "an array" or "an object" but "a string".
  return base::Error(fmt::format("json: {} is {} {}, want {}", where.empty() ? "the document" : where,
                                 value.is_array() || value.is_object() ? "an" : "a",
                                 value.type_name(), want));
}

}  // namespace

base::Result<JsonFields> JsonFields::Of(const Json& value, std::string where) {
  JsonFields fields;
  fields.m_where = std::move(where);
  // A null value gives fields with no members, so every lookup reads as missing.
  if (value.is_null()) return fields;
  if (!value.is_object()) return wrongKind(fields.m_where, value, "an object");
  for (const auto& [name, member] : value.items()) {
    // Because names are folded, "Name" and "name" share one slot, and the later member in document
    // order replaces the earlier one.
    fields.m_members[lowerAscii(name)] = &member;
  }
  return fields;
}

base::Result<std::string> JsonFields::String(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr || value->is_null()) return std::string();
  if (!value->is_string()) return wrongKind(path(name), *value, "a string");
  return value->get<std::string>();
}

base::Status JsonFields::Each(std::string_view name, const ElementFn& each) const {
  const Json* value = find(name);
  if (value == nullptr || value->is_null()) return base::Ok();
  if (!value->is_array()) return wrongKind(path(name), *value, "an array");
  std::size_t index = 0;
  for (const Json& element : *value) {
    // Each element is named with its index, for example "cpus[0]" when where is empty. TRY returns
    // the first failing status.
    TRY(each(element, fmt::format("{}[{}]", path(name), index++)));
  }
  return base::Ok();
}

const Json* JsonFields::find(std::string_view name) const {
  auto it = m_members.find(lowerAscii(name));
  return it == m_members.end() ? nullptr : it->second;
}

std::string JsonFields::path(std::string_view name) const {
  // Nested names join with a dot, for example "cpus[2].name".
  return m_where.empty() ? std::string(name) : fmt::format("{}.{}", m_where, name);
}

}  // namespace devtable::detail
