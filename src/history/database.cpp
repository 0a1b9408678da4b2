/*
 * Typed reads of a Row's variant values. A column past the row's end or a value of another kind
 * gives the fallback instead of throwing.
 */
#include "history/database.h"

namespace history {

// Built on OptionalIntAt, so NULL, text, a real or a missing column all read as 0. A real is never
// turned into an integer, although OptionalRealAt accepts an integer.
int64_t IntAt(const Row& row, size_t column) { return OptionalIntAt(row, column).value_or(0); }

std::optional<int64_t> OptionalIntAt(const Row& row, size_t column) {
  if (column >= row.size()) return std::nullopt;
  if (const auto* n = std::get_if<int64_t>(&row[column])) return *n;
  return std::nullopt;
}

std::optional<double> OptionalRealAt(const Row& row, size_t column) {
  if (column >= row.size()) return std::nullopt;
  if (const auto* r = std::get_if<double>(&row[column])) return *r;
  // An integer where a real is wanted reads as that number.
  if (const auto* n = std::get_if<int64_t>(&row[column])) return static_cast<double>(*n);
  return std::nullopt;
}

std::string TextAt(const Row& row, size_t column) {
  if (column >= row.size()) return {};
  if (const auto* s = std::get_if<std::string>(&row[column])) return *s;
  return {};
}

std::vector<uint8_t> BytesAt(const Row& row, size_t column) {
  if (column >= row.size()) return {};
  // Returns a copy of the blob's bytes.
  if (const auto* b = std::get_if<Blob>(&row[column])) return b->Bytes;
  return {};
}

}  // namespace history
