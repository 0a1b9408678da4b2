// Base64 as XML property lists carry data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plistx/value.h"

namespace plistx {

// Appends the padded base64 form of bytes, on one line.
void AppendBase64(std::string& out, std::span<const uint8_t> bytes);

// Decodes base64 text, skipping whitespace anywhere in it. Padding is
// optional; anything else that is not of the alphabet makes it fail.
bool DecodeBase64(std::string_view text, Data& out);

}  // namespace plistx
