// RawData as the "Raw" dictionary of a capture: one entry per field under
// the field's name; an optional field that is unset has no entry.
#pragma once

#include "base/result.h"
#include "inspect/collect/raw_data.h"
#include "plistx/value.h"

namespace inspect::capture {

plistx::Dictionary EncodeRaw(const RawData& raw);

// Fails with a damaged-capture error that names the first wrong field.
base::Result<RawData> DecodeRaw(const plistx::Dictionary& d);

}  // namespace inspect::capture
