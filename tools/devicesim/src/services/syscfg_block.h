// Builds a device's factory configuration block from the "SysCfg" section
// of its data: a header, one 20-byte entry per tag, and after the entry
// table the values too long to sit inside an entry.
#pragma once

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

// Entries: tag to value. A string is stored as its bytes, data as is, an
// integer or an array of integers as 32-bit little-endian words. Values of
// up to 16 bytes sit in the entry, zero-padded; longer ones go through a
// "CNTB" entry. Fails on a tag that is not four bytes or a value of
// another kind.
base::Result<plistx::Data> BuildSysCfgBlock(const plistx::Dictionary& entries);

}  // namespace devicesim
