// A name in the two languages the device table carries.
#pragma once

#include <string>
#include <string_view>

namespace devtable {

struct Text {
  std::string Zh;  // Simplified Chinese
  std::string En;  // English

  // The form to show in lang: Zh for a "zh…" language when there is one,
  // otherwise En, and Zh again when En is empty. So a name without an
  // English form still shows (in Chinese) rather than as nothing.
  std::string In(std::string_view lang) const;

  bool operator==(const Text&) const = default;
};

}  // namespace devtable
