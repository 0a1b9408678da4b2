/*
 * Answers registry queries from a section whose "Entries" array holds one dictionary per entry,
 * with Plane, Name, Class, SuperClasses, Properties and DataProperties. A query naming only a
 * plane, or a plane and its root's name, builds a flat tree: the root gets every other entry of
 * that plane as a direct child. Any other query returns the properties of the first entry whose
 * plane, name and class all match the non-empty query fields. DataProperties strings are turned
 * into zero-padded bytes and override Properties of the same key.
 */
#include "services/ioregistry.h"

#include <algorithm>

namespace devicesim {

namespace {

constexpr char kServicePlane[] = "IOService";
constexpr char kDeviceTreePlane[] = "IODeviceTree";

std::string text(const plistx::Dictionary& d, std::string_view key) {
  return plistx::String(plistx::Get(d, key)).value_or("");
}

// A missing or empty Plane counts as the service plane.
std::string planeOf(const plistx::Dictionary& entry) {
  std::string plane = text(entry, "Plane");
  return plane.empty() ? kServicePlane : plane;
}

// The name a plane's root goes by in queries.
std::string rootName(const std::string& plane) { return plane == kDeviceTreePlane ? "device-tree" : "Root"; }

// The entry's own Class is checked first, then each SuperClasses item. Items that are not strings
// never match.
bool hasClass(const plistx::Dictionary& entry, const std::string& className) {
  if (text(entry, "Class") == className) return true;
  const auto* supers = plistx::Get(entry, "SuperClasses");
  if (!supers || !supers->AsArray()) return false;
  const auto& list = *supers->AsArray();
  return std::any_of(list.begin(), list.end(), [&](const plistx::Value& v) { return plistx::String(v) == className; });
}

bool matches(const plistx::Dictionary& entry, const IORegistryQuery& q) {
  if (!q.plane.empty() && planeOf(entry) != q.plane) return false;
  if (!q.name.empty() && text(entry, "Name") != q.name) return false;
  return q.className.empty() || hasClass(entry, q.className);
}

// Device-tree properties are C strings padded with zeros to whole 32-bit
// words; DataProperties lists them as plain text.
plistx::Data deviceTreeBytes(const std::string& s) {
  plistx::Data bytes(s.begin(), s.end());
  // Always at least one zero byte is added. Example: "abc" (3 bytes) becomes 4 bytes, and "abcd"
  // (4 bytes) becomes 8.
  bytes.resize((s.size() / 4 + 1) * 4, 0);
  return bytes;
}

plistx::Dictionary propertiesOf(const plistx::Dictionary& entry) {
  plistx::Dictionary props;
  if (const auto* own = plistx::Dict(plistx::Get(entry, "Properties"))) props = *own;
  if (const auto* padded = plistx::Dict(plistx::Get(entry, "DataProperties"))) {
    // A DataProperties key replaces a Properties key of the same name. A value that is not a
    // string becomes four zero bytes.
    for (const auto& [key, value] : *padded) props[key] = deviceTreeBytes(plistx::String(value).value_or(""));
  }
  return props;
}

// An entry as a node of a tree: its properties plus its name and class.
plistx::Dictionary nodeOf(const plistx::Dictionary& entry) {
  plistx::Dictionary node = propertiesOf(entry);
  node["IORegistryEntryName"] = text(entry, "Name");
  // The name is always set, even when empty; the class is set only when the entry has one.
  if (std::string cls = text(entry, "Class"); !cls.empty()) node["IORegistryEntryClass"] = cls;
  return node;
}

const plistx::Array* entriesOf(const plistx::Dictionary& section) {
  const auto* entries = plistx::Get(section, "Entries");
  return entries ? entries->AsArray() : nullptr;
}

// The plane's root (its listed entry, or a bare one) with every other entry
// of the plane as a child.
plistx::Dictionary treeOf(const plistx::Dictionary& section, const std::string& plane) {
  plistx::Dictionary root{{"IORegistryEntryName", rootName(plane)}};
  plistx::Array children;
  if (const auto* entries = entriesOf(section)) {
    for (const auto& value : *entries) {
      const auto* entry = plistx::Dict(value);
      if (!entry || planeOf(*entry) != plane) continue;
      // An entry carrying the root's name replaces the bare root; if several do, the last wins.
      // The children are assigned afterwards, so any IORegistryEntryChildren in its properties is
      // overwritten.
      if (text(*entry, "Name") == rootName(plane)) {
        root = nodeOf(*entry);
      } else {
        children.push_back(nodeOf(*entry));
      }
    }
  }
  root["IORegistryEntryChildren"] = std::move(children);
  return root;
}

}  // namespace

std::optional<plistx::Dictionary> LookUpIORegistry(const plistx::Dictionary& section, const IORegistryQuery& query) {
  // Example: plane "IODeviceTree" with name "device-tree" and no class gives the tree, as does
  // plane "IOService" with name "Root" or no name.
  bool wholePlane =
      !query.plane.empty() && query.className.empty() && (query.name.empty() || query.name == rootName(query.plane));
  if (wholePlane) return treeOf(section, query.plane);
  // Reached with everything empty only: a non-empty plane with no name and no class is already
  // handled as a whole plane.
  if (query.name.empty() && query.className.empty()) return std::nullopt;
  if (const auto* entries = entriesOf(section)) {
    for (const auto& value : *entries) {
      const auto* entry = plistx::Dict(value);
      // Array order decides which entry wins when several match.
      if (entry && matches(*entry, query)) return propertiesOf(*entry);
    }
  }
  return std::nullopt;
}

}  // namespace devicesim
