#include "pg_server.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace history::testing {
namespace {

namespace fs = std::filesystem;

// The bin folder of the newest PostgreSQL installed (Debian keeps each
// major version under /usr/lib/postgresql/<version>/bin); empty when none.
std::string findBinaries() {
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > bestVersion) bestVersion = version, best = bin.string();
  }
  return best;
}

std::string tailOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Runs argv (as "postgres" when asPostgres) in folder with its output
// appended to log; returns its exit status, or -1 when it did not run.
int runIn(const std::string& folder, std::vector<std::string> argv, bool asPostgres, const std::string& log) {
  // runuser lives in /usr/sbin, which a test runner's PATH may lack.
  const char* runuser = fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "runuser";
  if (asPostgres) argv.insert(argv.begin(), {runuser, "-u", "postgres", "--"});
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The server's user may not enter the test's working folder.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process that waits until the test process has gone (its end of the
// pipe closes, however the process ended), then stops the server and
// removes the folder. Its own session keeps a Ctrl-C of the tests from
// taking it down too.
pid_t startWatchdog(const int pipe[2], const std::string& folder, const std::string& pgCtl, bool asPostgres) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::close(pipe[1]);  // else its own copy would keep the pipe open for ever
  const int readEnd = pipe[0];
  ::setsid();
  char byte;
  while (::read(readEnd, &byte, 1) != 0 && errno == EINTR) {
  }
  const std::string data = folder + "/data";
  if (fs::exists(data + "/postmaster.pid")) {
    runIn(folder, {pgCtl, "-D", data, "-m", "immediate", "-w", "stop"}, asPostgres, folder + "/pg_ctl.log");
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  ::_exit(0);
}

}  // namespace

base::Result<std::unique_ptr<ThrowawayServer>> ThrowawayServer::Start(Options options) {
  std::unique_ptr<ThrowawayServer> server(new ThrowawayServer());
  TRY(server->initialise(options));
  return server;
}

base::Status ThrowawayServer::initialise(const Options& options) {
  m_bin = findBinaries();
  if (m_bin.empty()) return base::Error("no PostgreSQL under /usr/lib/postgresql (Debian package postgresql)");
  m_asPostgres = ::geteuid() == 0;
  const passwd* postgres = m_asPostgres ? ::getpwnam("postgres") : nullptr;
  if (m_asPostgres && postgres == nullptr) return base::Error("running as root, and there is no user postgres");

  char folder[] = "/tmp/tarnwick-pg-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return base::Error(std::string("mkdtemp: ") + std::strerror(errno));
  m_folder = folder;
  if (postgres != nullptr && ::chown(folder, postgres->pw_uid, postgres->pw_gid) != 0) {
    return base::Error(std::string("chown: ") + std::strerror(errno));
  }
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return base::Error(std::string("pipe: ") + std::strerror(errno));
  m_watchdog = startWatchdog(pipe, m_folder, m_bin + "/pg_ctl", m_asPostgres);
  ::close(pipe[0]);
  m_watchdogPipe = pipe[1];

  // A port of its own keeps servers of test binaries running side by side
  // apart; it names only the socket file, as nothing listens on TCP.
  m_port = std::to_string(20000 + ::getpid() % 20000);
  const std::string data = m_folder + "/data";
  const std::string log = m_folder + "/setup.log";
  if (runIn(m_folder, {m_bin + "/initdb", "-D", data, "-A", "trust", "-U", "tarnwick", "-E", "UTF8", "--locale=C", "-N"},
            m_asPostgres, log) != 0) {
    return base::Error("initdb failed:\n" + tailOf(log));
  }
  std::string serverOptions = "-k " + m_folder + " -p " + m_port + " -c listen_addresses=''";
  if (!options.durable) serverOptions += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  if (runIn(m_folder, {m_bin + "/pg_ctl", "-D", data, "-o", serverOptions, "-l", m_folder + "/server.log", "-w", "start"},
            m_asPostgres, log) != 0) {
    return base::Error("pg_ctl start failed:\n" + tailOf(log) + tailOf(m_folder + "/server.log"));
  }
  m_started = true;
  return base::Ok();
}

ThrowawayServer::~ThrowawayServer() {
  if (m_started) {
    runIn(m_folder, {m_bin + "/pg_ctl", "-D", m_folder + "/data", "-m", "fast", "-w", "stop"}, m_asPostgres,
          m_folder + "/setup.log");
  }
  if (m_watchdogPipe >= 0) ::close(m_watchdogPipe);
  if (m_watchdog > 0) ::waitpid(m_watchdog, nullptr, 0);
}

std::string ThrowawayServer::databaseURL(const std::string& database) const {
  return "postgresql://tarnwick@/" + database + "?host=" + m_folder + "&port=" + m_port;
}

base::Result<std::string> ThrowawayServer::NewDatabase() {
  const std::string name = "t" + std::to_string(++m_databases);
  PGconn* admin = PQconnectdb(databaseURL("postgres").c_str());
  std::string error;
  if (PQstatus(admin) != CONNECTION_OK) {
    error = PQerrorMessage(admin);
  } else {
    // The name is the fixture's own, never outside input. FILE_COPY copies
    // the small template's files at once: twice as quick here as WAL_LOG.
    PGresult* result = PQexec(admin, ("CREATE DATABASE " + name + " STRATEGY FILE_COPY").c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) error = PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(admin);
  if (!error.empty()) return base::Error("create database " + name + ": " + error);
  return databaseURL(name);
}

}  // namespace history::testing
