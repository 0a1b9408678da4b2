// Writing a whole file so that it is either replaced whole or left as it
// was. The bytes go to a temporary file in the target's folder, which is
// flushed to the disk and then renamed over the target: a full disk, a
// file-size limit or a crash half way leaves the old file untouched (a
// capture loaded and saved to the same name included). Every failure is
// said; a full disk often shows only when the file is synced or closed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Permissions for files that hold a phone's serial numbers, IMEIs and
// addresses: only their owner may read them.
inline constexpr mode_t kPrivateFile = 0600;

// Writes bytes to path as the file comment says; the new file gets exactly
// the permissions mode. A symbolic link at path is replaced by the file, not
// followed. Fails with "open|write|sync|close|rename <path>: <reason>" and
// removes the temporary file; the file at path is then as it was. A path
// that names a device, a pipe or a folder fails at once with "write <path>:
// not a regular file".
Status WriteFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode = kPrivateFile);
Status WriteFile(const std::string& path, std::string_view text, mode_t mode = kPrivateFile);

// Writes all of bytes to an open descriptor, going on after interruptions
// and short writes. Fails with the system's reason.
Status WriteAll(int fd, std::span<const uint8_t> bytes);

}  // namespace base
