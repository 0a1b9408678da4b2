// Sets the process time zone for one test and restores it afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace inspect {

class TZScope {
 public:
  explicit TZScope(const char* zone) {
    if (const char* tz = std::getenv("TZ")) m_saved = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TZScope() {
    if (m_saved) {
      setenv("TZ", m_saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TZScope(const TZScope&) = delete;
  TZScope& operator=(const TZScope&) = delete;

 private:
  std::optional<std::string> m_saved;
};

}  // namespace inspect
