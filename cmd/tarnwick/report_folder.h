// The folder station mode writes its reports into: one set of files per
// inspection (text report, JSON report, capture), named after the phone's
// serial number and the time it was read. A set never replaces an earlier
// one, and each file is written whole or not at all.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "inspect/text/time.h"

namespace cli {

// The extensions of a set's files.
inline constexpr const char* kTextExtension = ".txt";
inline constexpr const char* kJSONExtension = ".json";
inline constexpr const char* kCaptureExtension = ".tarnwick";

// text as a file name: only letters A-Z and a-z, digits, ".", "_" and "-"
// (anything else becomes "_"), never starting with a dot, at most 64
// characters; "device" when nothing is left. A phone chooses its own
// serial number, so it must not be able to name a path, a hidden file or
// a parent folder.
std::string SafeFileName(std::string_view text);

// "<serial>-<YYYYMMDD>T<HHMMSS>Z" (UTC): the serial number, or the UDID
// when the phone did not tell its serial.
std::string ReportSetName(const std::string& serial, const std::string& udid, inspect::Time time);

class ReportFolder {
 public:
  // Makes path (and its parents) when missing, readable by its owner only:
  // the reports hold serial numbers and IMEIs. Fails, in lang, when path
  // is not a folder or cannot be written to.
  static base::Result<std::unique_ptr<ReportFolder>> Open(const std::string& lang, const std::string& path);

  const std::string& Path() const { return m_path; }

  // A set name starting with name that no file of the folder and no set
  // reserved before uses: name, else name-2, name-3 … Safe from several
  // threads.
  std::string Reserve(const std::string& name);

  // The path of a reserved set's file with this extension.
  std::string FileOf(const std::string& set, const char* extension) const;

 private:
  explicit ReportFolder(std::string path) : m_path(std::move(path)) {}
  bool taken(const std::string& name) const;

  const std::string m_path;
  std::mutex m_mutex;
  std::set<std::string> m_reserved;
};

}  // namespace cli
