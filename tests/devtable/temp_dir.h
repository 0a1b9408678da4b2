// Test helpers: a scratch folder and environment variables restored after
// each test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devtable_test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Writes content to the relative path rel (making its folders) and
  // returns the full path.
  std::string Write(const std::filesystem::path& rel, const std::string& content) const;

 private:
  std::filesystem::path m_path;
};

// Sets or clears environment variables for one test and puts the old values
// (and the working directory) back afterwards.
class EnvGuard {
 public:
  EnvGuard();
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  std::filesystem::path m_cwd;
};

}  // namespace devtable_test
