/*
 * Finds the first table file that exists among candidate paths and parses it. Paths builds the
 * list from the environment. Find reads each path with readFile, which tells a missing file apart
 * from other failures, and stops at the first file that exists. It returns that file's path
 * together with either the table or the read or parse error.
 */
#include "devtable/find.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "devtable/parse.h"

namespace devtable {
namespace {

constexpr const char* kPathVariable = "TARNWICK_DEVICES_TABLE";
constexpr const char* kFolder = "devices_table";
constexpr const char* kFile = "devices_table.txt";

std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

base::Error systemError(std::string_view operation, const std::string& path, int code) {
  return base::Error(fmt::format("{} {}: {}", operation, path, std::strerror(code)));
}

// The whole file; nullopt when it does not exist (also when a folder on the
// way is not a folder); an error for any other failure.
base::Result<std::optional<std::string>> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR also counts as missing, as for "/home/u/notes/x" when "notes" is a regular file.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
    return systemError("open", path, errno);
  }
  std::string bytes;
  // The file is read in 64 KB chunks appended to bytes, so its size is not limited by the buffer.
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first because close may overwrite it.
      int code = errno;
      ::close(fd);
      return systemError("read", path, code);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  // An empty variable is treated like an unset one.
  if (std::string named = envOrEmpty(kPathVariable); !named.empty()) paths.push_back(named);
  if (std::string home = envOrEmpty("HOME"); !home.empty()) {
    std::filesystem::path cache = std::filesystem::path(home) / "Downloads" / "3uToolsDownloads" /
                                  "cache" / kFolder / kFile;
    paths.push_back(cache.string());
  }
  // This relative path is resolved against the working directory when it is opened.
  paths.push_back((std::filesystem::path(kFolder) / kFile).string());
  return paths;
}

Found Find() { return Find(Paths()); }

Found Find(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    base::Result<std::optional<std::string>> bytes = readFile(path);
    // A read error ends the search instead of trying the next path.
    if (!bytes.ok()) return Found{std::nullopt, path, bytes.error()};
    if (!bytes->has_value()) continue;
    base::Result<Table> table = Parse(**bytes);
    if (!table.ok()) return Found{std::nullopt, path, table.error()};
    return Found{std::move(table).value(), path, std::nullopt};
  }
  return Found{};
}

}  // namespace devtable
