// Writing a whole file, with every failure said: a full disk often shows
// only when the file is closed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace base {

// Creates or truncates path (permissions 0644 before the umask) and writes
// bytes to it. Fails with "open|write|close <path>: <reason>".
Status WriteFile(const std::string& path, std::span<const uint8_t> bytes);
Status WriteFile(const std::string& path, std::string_view text);

// Writes all of bytes to an open descriptor, going on after interruptions
// and short writes. Fails with the system's reason.
Status WriteAll(int fd, std::span<const uint8_t> bytes);

}  // namespace base
