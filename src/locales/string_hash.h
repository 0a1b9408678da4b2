// A transparent string hash, so maps keyed by std::string can be searched
// with a std::string_view without building a string.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace locales {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace locales
