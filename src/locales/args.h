// Named arguments for formatting a message by key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace locales {

// One argument value: a string for simple placeholders, an integer or a
// decimal for number and plural placeholders.
using Arg = std::variant<std::string, int64_t, double>;

// Arguments by placeholder name, for example {{"gb", 119.866}}.
using Args = std::map<std::string, Arg, std::less<>>;

}  // namespace locales
