/*
 * Picks the device table at startup: the found file's table if there is one, otherwise the
 * built-in table, installed as current.
 */
#include "devtable/startup.h"

#include "devtable/builtin.h"
#include "devtable/current.h"
#include "devtable/find.h"

namespace devtable {

const Table* LoadAtStartup(
    const std::function<void(const std::string& path, const base::Error&)>& report) {
  Found found = Find();
  // An empty report function is skipped rather than called.
  if (found.error && report) report(found.path, *found.error);
  SetCurrent(found.table ? std::move(*found.table) : Builtin());
  return Current();
}

}  // namespace devtable
