// The one rule that turns any decoded property-list value into display text,
// used by the raw groups of the report, the overview's storage facts and the
// IORegistry probe's summary.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plistx/value.h"

namespace inspect {

// The text of v: empty for an absent value; a string unchanged; "true" or
// "false"; integers in decimal; reals in their shortest form that reads back
// the same (exponent form below 1e-4 and from 1e6: "1e+06", "2.5e-05");
// dates as RFC 3339 in UTC; data as its text when it reads as non-empty text,
// else as lower-case hexadecimal (beyond 24 bytes the first 24 and
// "… (N B)"); arrays as "[a, b]" and dictionaries as "{key: value, …}" in key
// order, nested alike and cut to 4000 characters and "…".
std::string FormatValue(const plistx::Value* v);
std::string FormatValue(const plistx::Value& v);

// A real in the shortest form that reads back to the same value, exponent
// form when its decimal exponent is below −4 or at least 6; "NaN", "+Inf" or
// "-Inf" for the others.
std::string FormatReal(double d);
std::string FormatReal(float f);

// Lower-case hexadecimal of every byte.
std::string Hex(const plistx::Data& bytes);

// "Yes" or "No" in lang; empty when the value is not known.
std::string yesNo(std::string_view lang, bool value, bool known);
std::string yesNo(std::string_view lang, std::optional<bool> value);

}  // namespace inspect
