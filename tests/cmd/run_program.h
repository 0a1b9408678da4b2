// Runs the real tarnwick binary with arguments and extra environment, and
// collects its exit status and both output streams.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_cli {

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A program started and not waited for yet.
struct Started {
  pid_t pid = -1;
  std::string outPath, errPath;
};

// env entries "NAME=value" replace or add to the test's own environment;
// "NAME=" with nothing after it removes NAME. With stdoutFd the program
// writes its standard output there instead (out stays empty).
inline Started StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& env = {}, int stdoutFd = -1) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const std::string& override : env) {
      if (entry.compare(0, override.find('=') + 1, override, 0, override.find('=') + 1) == 0) replaced = true;
    }
    if (!replaced) environment.push_back(entry);
  }
  for (const std::string& override : env) {
    if (override.back() != '=') environment.push_back(override);
  }
  char outPath[] = "/tmp/tarnwick-out-XXXXXX";
  char errPath[] = "/tmp/tarnwick-err-XXXXXX";
  int outFd = mkstemp(outPath), errFd = mkstemp(errPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  Started started{-1, outPath, errPath};
  if (posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) started.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  return started;
}

// Waits for a started program to end and collects what it wrote.
inline Outcome FinishProgram(const Started& started) {
  Outcome outcome;
  if (started.pid > 0) {
    int status = 0;
    waitpid(started.pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  outcome.out = slurp(started.outPath);
  outcome.err = slurp(started.errPath);
  unlink(started.outPath.c_str());
  unlink(started.errPath.c_str());
  return outcome;
}

inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}, int stdoutFd = -1) {
  return FinishProgram(StartProgram(program, args, env, stdoutFd));
}

}  // namespace testing_cli
