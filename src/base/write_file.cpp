#include "base/write_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace base {
namespace {

Error fileError(const std::string& op, const std::string& path, int err) {
  return Error(op + " " + path + ": " + std::strerror(err));
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path, named after it so that a leftover (the program
// killed half way) says where it came from. Opened for writing only.
Result<int> createTemporary(const std::string& path, std::string& tempPath) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<char> pattern;
  const std::string text = folder + "." + name + ".tmp-XXXXXX";
  pattern.assign(text.begin(), text.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // The target's name in the error: the temporary one means nothing to the user.
  if (fd < 0) return fileError("open", path, errno);
  tempPath = pattern.data();
  return fd;
}

// Writes, sets the permissions and syncs the open temporary file, then
// closes it; the descriptor is closed on every path.
Status fillAndClose(int fd, const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  Status written = WriteAll(fd, bytes);
  int syncErr = 0;
  if (written.ok() && ::fchmod(fd, mode) != 0) syncErr = errno;
  if (written.ok() && syncErr == 0 && ::fsync(fd) != 0) syncErr = errno;
  const int closeErr = ::close(fd) == 0 ? 0 : errno;
  if (!written.ok()) return Error("write " + path + ": " + written.error().Text());
  if (syncErr != 0) return fileError("sync", path, syncErr);
  if (closeErr != 0) return fileError("close", path, closeErr);
  return Ok();
}

// Makes the rename itself last through a power cut. The file is complete
// by now whatever happens here, so a folder that cannot be synced (some
// file systems refuse) is no failure of the write.
void syncFolder(const std::string& path) {
  const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)::fsync(dir);
  ::close(dir);
}

}  // namespace

Status WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error(std::strerror(n < 0 ? errno : EIO));
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return Ok();
}

Status WriteFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  // A device, a pipe or a folder cannot be replaced by a file (renaming over
  // /dev/full would replace the device for everyone).
  struct stat target {};
  if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) {
    return Error("write " + path + ": not a regular file");
  }
  std::string tempPath;
  const int fd = TRY(createTemporary(path, tempPath));
  Status filled = fillAndClose(fd, path, bytes, mode);
  // rename replaces a symbolic link at path itself, never the file it names.
  if (filled.ok() && ::rename(tempPath.c_str(), path.c_str()) != 0) filled = fileError("rename", path, errno);
  if (!filled.ok()) {
    ::unlink(tempPath.c_str());
    return filled;
  }
  syncFolder(path);
  return Ok();
}

Status WriteFile(const std::string& path, std::string_view text, mode_t mode) {
  return WriteFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mode);
}

}  // namespace base
