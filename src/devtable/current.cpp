/*
 * Holds the process-wide table behind an atomic pointer. SetCurrent moves each table into a
 * heap-owned keeper under its mutex and then publishes the table's address. Readers load the
 * pointer without locking, and each free lookup forwards to that table or reports not found.
 */
#include "devtable/current.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace devtable {
namespace {

std::atomic<const Table*> g_current{nullptr};

// Every table ever set, kept for the life of the process. The holder is never
// destroyed, so threads still reading at exit find their table intact.
struct Keeper {
  std::mutex mutex;
  std::vector<std::unique_ptr<const Table>> tables;
};

Keeper& keeper() {
  static Keeper* kept = new Keeper();
  return *kept;
}

}  // namespace

void SetCurrent(Table table) {
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  k.tables.push_back(std::make_unique<const Table>(std::move(table)));
  // The release store pairs with the acquire load in Current, so a reader that sees the pointer
  // also sees the fully built table.
  g_current.store(k.tables.back().get(), std::memory_order_release);
}

const Table* Current() { return g_current.load(std::memory_order_acquire); }

std::optional<std::string> BackColor(std::string_view productType, std::string_view code,
                                     std::string_view lang) {
  const Table* table = Current();
  return table == nullptr ? std::nullopt : table->BackColor(productType, code, lang);
}

std::optional<std::string> FrontColor(std::string_view productType, std::string_view code,
                                      std::string_view lang) {
  const Table* table = Current();
  return table == nullptr ? std::nullopt : table->FrontColor(productType, code, lang);
}

std::optional<std::string> BatteryMaker(std::string_view serial, std::string_view lang) {
  const Table* table = Current();
  return table == nullptr ? std::nullopt : table->BatteryMaker(serial, lang);
}

const Model& ModelOf(std::string_view productType) {
  // A static empty Model lets the returned reference stay valid when no table is set.
  static const Model kUnknown;
  const Table* table = Current();
  return table == nullptr ? kUnknown : table->ModelOf(productType);
}

}  // namespace devtable
