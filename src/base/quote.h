// Go-style %q quoting for error texts: the string in double quotes with
// escapes, so that odd bytes from a device stay visible and harmless.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Returns s in double quotes. Printable UTF-8 passes unchanged; \a \b \f \n
// \r \t \v \\ \" use their short escapes; other control characters become
// \xNN (below 0x80) or \uNNNN; invalid UTF-8 bytes become \xNN.
std::string Quote(std::string_view s);

}  // namespace base
