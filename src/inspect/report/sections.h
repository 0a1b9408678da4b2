// Identifier values in the form the report's sections show them, so that
// the identifiers the window hides are exactly the ones it shows.
#pragma once

#include <string>

#include "plistx/value.h"

namespace inspect {

// The ECID (lockdown "UniqueChipID") as upper-case hexadecimal without
// prefix; empty when it is not an integer above zero.
std::string ECIDText(const plistx::Value* v);

// The baseband serial number: a data value as lower-case hexadecimal of all
// its bytes, any other value by FormatValue.
std::string BasebandSerialText(const plistx::Value* v);

}  // namespace inspect
