/*
 * Overlays replacement-part kits onto a copy of a profile dictionary. merge walks patch and target
 * together, recursing into dictionaries, and uses mergeArray for arrays whose entries carry a Name
 * or Path. Everything else is overwritten by the patch value, and a key missing from the target
 * ends up equal to the patch.
 */
#include "part_swap.h"

namespace devicesim {
namespace {

void merge(plistx::Value& into, const plistx::Value& patch);

// The value that names an array entry: its "Name", else its "Path".
const plistx::Value* identity(const plistx::Value& entry) {
  const plistx::Dictionary* d = plistx::Dict(&entry);
  if (d == nullptr) return nullptr;
  if (const plistx::Value* name = plistx::Get(*d, "Name")) return name;
  return plistx::Get(*d, "Path");
}

void mergeArray(plistx::Array& into, const plistx::Array& patch) {
  for (const plistx::Value& entry : patch) {
    const plistx::Value* id = identity(entry);
    plistx::Value* match = nullptr;
    for (plistx::Value& existing : into) {
      const plistx::Value* existingID = identity(existing);
      // Entries without a Name or Path never match; when several existing entries share an
      // identity, the last one receives the merge.
      if (id != nullptr && existingID != nullptr && *existingID == *id) match = &existing;
    }
    if (match != nullptr) {
      merge(*match, entry);
    } else {
      into.push_back(entry);
    }
  }
}

void merge(plistx::Value& into, const plistx::Value& patch) {
  if (patch.IsDict() && into.IsDict()) {
    plistx::Dictionary& target = *into.AsDict();
    for (const auto& [key, value] : *patch.AsDict()) merge(target[key.view()], value);
  } else if (patch.IsArray() && into.IsArray() && !patch.AsArray()->empty() && identity(patch.AsArray()->front())) {
    mergeArray(*into.AsArray(), *patch.AsArray());
  } else {
    into = patch;
  }
}

}  // namespace

base::Result<plistx::Dictionary> FitParts(const plistx::Dictionary& profile, const std::vector<std::string>& kits) {
  plistx::Value fitted(profile);
  for (const std::string& kit : kits) {
    // Kits are read from the unfitted profile, so an earlier kit cannot change a later one; an
    // unknown kit returns an error and the partly fitted copy is dropped.
    const plistx::Value* parts = plistx::Path(profile, {"Swaps", kit});
    if (parts == nullptr || !parts->IsDict()) return base::Error("no replacement part \"" + kit + "\" in the profile's Swaps");
    merge(fitted, *parts);
  }
  return std::move(*fitted.AsDict());
}

}  // namespace devicesim
