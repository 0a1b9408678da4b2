// A throwaway PostgreSQL server for the history's tests and benchmarks,
// made from Debian's postgresql package: initdb and pg_ctl in a temporary
// folder, listening on a Unix socket there only. As root the server runs
// as the "postgres" user (PostgreSQL refuses to run as root); otherwise as
// the user running the tests.
//
// It is stopped and its folder removed when the object goes, and also when
// the process dies without that: a watchdog process waits for the test
// process's end and then stops the server.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "base/result.h"

namespace history::testing {

class ThrowawayServer {
 public:
  struct Options {
    // fsync as a real server does it; off, the tests run quicker.
    bool durable = false;
  };

  // Makes the cluster and starts the server. Fails when the PostgreSQL
  // binaries or the "postgres" user (as root) are missing, or initdb or
  // pg_ctl fail (with the end of their log).
  static base::Result<std::unique_ptr<ThrowawayServer>> Start(Options options);
  ~ThrowawayServer();
  ThrowawayServer(const ThrowawayServer&) = delete;
  ThrowawayServer& operator=(const ThrowawayServer&) = delete;

  // Makes a new, empty database and returns a connection URL for it.
  base::Result<std::string> NewDatabase();

  const std::string& Folder() const { return m_folder; }

 private:
  ThrowawayServer() = default;
  base::Status initialise(const Options& options);
  std::string databaseURL(const std::string& database) const;

  std::string m_folder;
  std::string m_bin;
  std::string m_port;
  bool m_asPostgres = false;
  bool m_started = false;
  int m_watchdogPipe = -1;
  pid_t m_watchdog = -1;
  int m_databases = 0;
};

}  // namespace history::testing
