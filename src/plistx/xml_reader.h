// Reader of XML property lists.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "plistx/value.h"

namespace plistx {

// Decodes an XML list: <plist> holding one value, or a bare value element.
// <integer> reads as int64, or as uint64 above INT64_MAX; <real> as double;
// <data> is base64 with whitespace allowed; <date> is "YYYY-MM-DDTHH:MM:SSZ".
// The text is UTF-8, or UTF-16 when it starts with a byte order mark.
// Fails on malformed XML, unknown elements and nesting deeper than kMaxDepth.
base::Result<Value> DecodeXML(std::span<const uint8_t> bytes);

}  // namespace plistx
