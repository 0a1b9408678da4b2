/*
 * Keeps this computer's host identity in a private per-user file and in memory. ThisHostIdentity
 * looks up a process-wide map by path under a mutex. On a miss it calls KeptHostIdentity, which
 * loads the file through readOwnFile, decode and check, or else makes a new identity and tries to
 * save it. Saving makes the missing folders, encodes XML and writes a temporary file that is
 * renamed over the target. All system errors carry errno's text, so systemError must follow the
 * failing call directly.
 */
#include "device/host_identity_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "base/write_file.h"
#include "plistx/codec.h"

namespace device {

namespace {

constexpr const char* kFolder = "tarnwick";
constexpr const char* kFile = "host-identity.plist";
// Two certificates and two 2048-bit keys take about 6 KB.
constexpr off_t kMaxFileBytes = 64 * 1024;

base::Error systemError(const std::string& what) { return base::Error(what + ": " + std::strerror(errno)); }

std::optional<std::string> homeFolder() {
  // HOME is used only when it is absolute. Otherwise the home folder comes from the password entry
  // of the effective user.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home);
  if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
    return std::string(user->pw_dir);
  }
  return std::nullopt;
}

// The parent folder of path.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Makes every missing folder of dir, each readable by its user alone.
base::Status makeFolders(const std::string& dir) {
  // The search starts at index 1 to skip the leading slash. For "/a/b/c" the loop makes "/a",
  // "/a/b" and then "/a/b/c" (slash is npos). EEXIST is accepted, so folders that already exist
  // keep their own permissions.
  for (size_t slash = dir.find('/', 1); ; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return systemError("make " + part);
    if (slash == std::string::npos) return base::Ok();
  }
}

base::Result<std::vector<uint8_t>> readOwnFile(const std::string& path) {
  // O_NOFOLLOW makes open fail on a symbolic link. The checks below use fstat on this descriptor,
  // so they test the file that is actually read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return systemError("open " + path);
  auto read = [&]() -> base::Result<std::vector<uint8_t>> {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return systemError("stat " + path);
    if (!S_ISREG(st.st_mode)) return base::Error(path + " is no regular file");
    if (st.st_uid != ::geteuid()) return base::Error(path + " belongs to another user");
    if ((st.st_mode & 077) != 0) return base::Error(path + " can be read by other users");
    if (st.st_size > kMaxFileBytes) return base::Error(path + " is too large");
    // The buffer is sized from fstat, which is capped by kMaxFileBytes above. A file that shrinks
    // meanwhile ends at n == 0 and is trimmed by the resize; any bytes it gains are not read.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return systemError("read " + path);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }();
  ::close(fd);
  return read;
}

plistx::Dictionary toDictionary(const lockdown::HostIdentity& identity) {
  return {{"HostID", identity.HostID},
          {"RootCertificate", identity.RootCertificate},
          {"RootPrivateKey", identity.RootPrivateKey},
          {"HostCertificate", identity.HostCertificate},
          {"HostPrivateKey", identity.HostPrivateKey}};
}

lockdown::HostIdentity fromDictionary(const plistx::Dictionary& dict) {
  auto data = [&](const char* key) {
    const plistx::Value* value = plistx::Get(dict, key);
    // A missing member, or one that is not data, leaves the field empty. Whether that is
    // acceptable is left to CheckHostIdentity.
    return value && value->AsData() ? *value->AsData() : plistx::Data{};
  };
  lockdown::HostIdentity identity;
  identity.HostID = plistx::String(plistx::Get(dict, "HostID")).value_or("");
  identity.RootCertificate = data("RootCertificate");
  identity.RootPrivateKey = data("RootPrivateKey");
  identity.HostCertificate = data("HostCertificate");
  identity.HostPrivateKey = data("HostPrivateKey");
  return identity;
}

// Writes bytes to a new file beside path (0600 from the start) and renames
// it over path, so that a reader finds the old file or the new one whole.
base::Status replaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  // mkostemp replaces the six X's and creates the file with mode 0600. Placing the file beside
  // path keeps it on the same file system, which rename needs.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return systemError("create " + temp);
  base::Status written = base::WriteAll(fd, bytes);
  // Each step runs only while no error has occurred, except close, which always runs. The first
  // error is kept, and fsync puts the data on disk before the rename makes it visible.
  if (written.ok() && ::fsync(fd) != 0) written = systemError("sync " + temp);
  if (::close(fd) != 0 && written.ok()) written = systemError("close " + temp);
  if (written.ok() && ::rename(temp.c_str(), path.c_str()) != 0) written = systemError("rename " + temp);
  if (!written.ok()) ::unlink(temp.c_str());
  return written;
}

}  // namespace

std::optional<std::string> HostIdentityPath() {
  // Relative values are to be ignored, as the XDG base directories say.
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    base = data;
  } else if (auto home = homeFolder()) {
    base = *home + "/.local/share";
  } else {
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kFolder + "/" + kFile;
}

base::Result<lockdown::HostIdentity> LoadHostIdentity(const std::string& path) {
  const std::vector<uint8_t> bytes = TRY(readOwnFile(path));
  auto dict = plistx::Decode(bytes);
  // The decoder's own error text is not passed on.
  if (!dict.ok()) return base::Error(path + " is no property list");
  lockdown::HostIdentity identity = fromDictionary(*dict);
  // Certificate validity is checked against the current time.
  base::Status checked = lockdown::CheckHostIdentity(identity, std::time(nullptr));
  if (!checked.ok()) return base::Wrap(checked.error(), path);
  return identity;
}

base::Status SaveHostIdentity(const std::string& path, const lockdown::HostIdentity& identity) {
  TRY(makeFolders(folderOf(path)));
  const std::string xml = TRY(plistx::EncodeXML(plistx::Value(toDictionary(identity))));
  return replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
}

base::Result<lockdown::HostIdentity> KeptHostIdentity(const std::optional<std::string>& path) {
  if (path) {
    // Any load failure, a missing file included, falls through to making a new identity.
    if (auto kept = LoadHostIdentity(*path); kept.ok()) return kept;
  }
  lockdown::HostIdentity made = TRY(lockdown::MakeHostIdentity());
  if (path) base::IgnoreErrorBecause(SaveHostIdentity(*path, made), "an identity not kept still pairs this phone");
  return made;
}

base::Result<lockdown::HostIdentity> ThisHostIdentity() {
  // Held while an identity is read or made, so that twenty phones plugged
  // in at once make one identity between them.
  static std::mutex mutex;
  // The key is the path, or "" when there is none. The map is never destroyed, so it stays valid
  // during static destruction.
  static auto* known = new std::map<std::string, lockdown::HostIdentity>;  // by path; never freed
  const std::optional<std::string> path = HostIdentityPath();
  std::lock_guard lock(mutex);
  const std::string key = path.value_or("");
  if (auto found = known->find(key); found != known->end()) return found->second;
  // A failure is not stored, so a later call tries again.
  lockdown::HostIdentity identity = TRY(KeptHostIdentity(path));
  known->emplace(key, identity);
  return identity;
}

}  // namespace device
