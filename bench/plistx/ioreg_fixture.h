// Test data shaped like a device's IORegistry dump: a tree of registry
// entries, each a dictionary of names, numeric properties, flags, data
// blobs and children, as the diagnostics relay returns it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plistx/value.h"

namespace bench {

// A registry tree whose binary encoding is about targetBytes long.
plistx::Value MakeIORegistry(size_t targetBytes);

// A flat dictionary of `items` entries with mixed value kinds.
plistx::Value MakeFlatDictionary(size_t items);

// The fixture in both encodings, built once, each about 5 MB long.
const std::vector<uint8_t>& IORegistryBinary();
const std::string& IORegistryXML();

}  // namespace bench
