// The pieces the capture writer and reader share: texts that keep every
// byte, errors as property lists, and the damaged-field errors of the reader.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "plistx/value.h"

namespace inspect::capture {

// A text as a property-list value: a string when it is valid UTF-8, else
// the bytes as data. Device texts (file names, syscfg tags, error texts) may
// hold any bytes, and the binary writer would replace invalid UTF-8.
plistx::Value TextValue(std::string_view text);

// The error that says the field at where is wrong ("Raw.Apps[2].Name: not a
// text"); it wraps ErrCaptureDamaged.
base::Error Damaged(std::string_view where, std::string_view what);

// The text in value (a string or data); damaged when it is missing or of
// another kind.
base::Result<std::string> ReadText(const plistx::Value* value, std::string_view where);

// An error with its whole chain: texts, known conditions, step payloads and
// the other typed payloads, and time-outs.
plistx::Value EncodeError(const base::Error& err);

// A decoded error (a Result cannot hold an Error as its value).
struct Loaded {
  base::Error error;
};

// The error EncodeError wrote. Known conditions come back as the very same
// sentinels; a condition this build does not know comes back as a plain
// error with its text.
base::Result<Loaded> DecodeError(const plistx::Value& value, std::string_view where);

}  // namespace inspect::capture
