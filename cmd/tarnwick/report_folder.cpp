/*
 * Turns identifiers chosen by the phone into file names, and names each inspection's set of files
 * after its serial and UTC time. Open makes and checks the folder. Reserve, under a mutex, picks a
 * name that no existing file and no earlier reservation uses, so two inspections never share a
 * set. FileOf adds an extension to a reserved name.
 */
#include "report_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "locales/format.h"

namespace cli {
namespace {

// The limit counts bytes before they are replaced, and each non-ASCII byte becomes its own '_'.
constexpr size_t kNameLimit = 64;

bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

bool exists(const std::string& path) {
  struct stat st{};
  // lstat, so a dangling symbolic link still counts as taken.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string SafeFileName(std::string_view text) {
  std::string name;
  for (const char c : text.substr(0, kNameLimit)) name += allowed(c) ? c : '_';
  // Only the first character changes: ".." becomes "_.", never a parent folder or hidden file.
  if (!name.empty() && name.front() == '.') name.front() = '_';
  return name.empty() ? "device" : name;
}

std::string ReportSetName(const std::string& serial, const std::string& udid, inspect::Time time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  return fmt::format("{}-{:04}{:02}{:02}T{:02}{:02}{:02}Z", SafeFileName(serial.empty() ? udid : serial),
                     utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

base::Result<std::unique_ptr<ReportFolder>> ReportFolder::Open(const std::string& lang, const std::string& path) {
  const auto refuse = [&](const std::string& error) {
    return base::Error(locales::Format(lang, "stationFolderUnwritable", {{"path", path}, {"error", error}}));
  };
  std::error_code ec;
  std::filesystem::path made;
  // Each folder made is made private; folders that were there stay as they are.
  for (const auto& part : std::filesystem::path(path)) {
    made /= part;
    if (exists(made.string())) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return refuse(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return base::Error(locales::Format(lang, "stationFolderNotFolder", {{"path", path}}));
  if (::access(path.c_str(), W_OK | X_OK) != 0) return refuse(std::strerror(errno));
  return std::unique_ptr<ReportFolder>(new ReportFolder(path));
}

bool ReportFolder::taken(const std::string& name) const {
  if (m_reserved.count(name) > 0) return true;
  for (const char* extension : {kTextExtension, kJSONExtension, kCaptureExtension}) {
    if (exists(FileOf(name, extension))) return true;
  }
  return false;
}

std::string ReportFolder::Reserve(const std::string& name) {
  const std::lock_guard lock(m_mutex);
  std::string candidate = name;
  // If name.json exists and name-2 is reserved, this yields name-3. The check and the insert both
  // happen under the lock.
  for (int n = 2; taken(candidate); ++n) candidate = name + "-" + std::to_string(n);
  m_reserved.insert(candidate);
  return candidate;
}

std::string ReportFolder::FileOf(const std::string& set, const char* extension) const {
  return m_path + "/" + set + extension;
}

}  // namespace cli
