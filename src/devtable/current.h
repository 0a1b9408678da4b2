// The device table of the running process: set once at start-up, before any
// device work, and only read afterwards, from any thread without locking.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devtable/table.h"

namespace devtable {

// Makes table the current table. Meant to be called once; should it be
// called again, tables set before stay alive, so a reader that still holds
// one never sees it freed.
void SetCurrent(Table table);

// The current table, or null when none has been set.
const Table* Current();

// The lookups of Table bound to the current table. Without a current table
// every lookup is not found (an empty Model for ModelOf).
std::optional<std::string> BackColor(std::string_view productType, std::string_view code,
                                     std::string_view lang);
std::optional<std::string> FrontColor(std::string_view productType, std::string_view code,
                                      std::string_view lang);
std::optional<std::string> BatteryMaker(std::string_view serial, std::string_view lang);
const Model& ModelOf(std::string_view productType);

}  // namespace devtable
