// The catalogue files built into the program.
#pragma once

#include <span>
#include <string_view>

namespace locales {

// One catalogue file: its name ("de.json") and its bytes.
struct CatalogFile {
  std::string_view name;
  std::string_view contents;
};

// Every "*.json" file of the catalogue folder at build time, sorted by name.
std::span<const CatalogFile> BuiltInCatalogFiles();

}  // namespace locales
