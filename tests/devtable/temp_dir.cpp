/*
 * Implements the test helpers. TempDir makes a unique folder with mkdtemp and removes it on
 * destruction. EnvGuard saves each variable's old value before changing it. When destroyed, it
 * restores all saved variables and then the working directory.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace devtable_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "devtable-XXXXXX").string();
  // mkdtemp replaces the trailing Xs in place, so after the call the pattern holds the created
  // folder's path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // remove_all errors are swallowed, since a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::filesystem::path& rel, const std::string& content) const {
  std::filesystem::path full = m_path / rel;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return full.string();
}

EnvGuard::EnvGuard() : m_cwd(std::filesystem::current_path()) {}

EnvGuard::~EnvGuard() {
  // Restoring newest first means a variable set twice ends with the value it had before the first
  // Set.
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  std::filesystem::current_path(m_cwd);
}

void EnvGuard::Set(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace devtable_test
