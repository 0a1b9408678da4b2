/*
 * Writes a byte buffer to a path, creating the file or truncating an existing one with mode 0644,
 * which the umask can narrow. WriteAll loops until partial writes have covered every byte. The
 * string overload passes the text's chars as bytes. Each error names the operation and the path.
 */
#include "inspect/write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace inspect {

base::Status WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried. A write of zero bytes is reported as EIO, so the loop
    // cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return base::Error(std::strerror(n < 0 ? errno : EIO));
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return base::Ok();
}

base::Status WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return base::Error("open " + path + ": " + std::strerror(errno));
  base::Status written = WriteAll(fd, bytes);
  // The file is closed even when the write failed. A write error is reported before a close error.
  const int closeErr = ::close(fd) == 0 ? 0 : errno;
  if (!written.ok()) return base::Error("write " + path + ": " + written.error().Text());
  if (closeErr != 0) return base::Error("close " + path + ": " + std::strerror(closeErr));
  return base::Ok();
}

base::Status WriteFile(const std::string& path, std::string_view text) {
  return WriteFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace inspect
