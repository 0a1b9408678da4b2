// tarnwick-devicesim as a process: prints where it listens, attaches the
// profiles, takes commands, stops on request or signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "profile.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

// Runs the simulator executable as a child with pipes on its standard input and output; the
// destructor kills and reaps it unless Wait has already seen it exit.
class Process {
 public:
  explicit Process(std::vector<std::string> args) {
    int in[2], out[2];
    // O_CLOEXEC keeps these pipe ends out of the exec'd child; dup2 onto 0 and 1 clears that flag
    // on the copies, so only stdin and stdout survive execv.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> argv{const_cast<char*>(DEVICESIM_EXECUTABLE)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // _exit, not exit, so a failed execv skips the forked test process's atexit handlers and
      // buffered output; 127 marks that failure.
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~Process() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    close(m_in);
    close(m_out);
  }

  // The next line of standard output, or "" after 10 s or at the end.
  std::string Line() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // Lines already buffered are returned before reading more, since one read can bring several
      // lines.
      if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
        std::string line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        return line;
      }
      // The remaining time is recomputed on each pass, so the 10 s covers the whole line rather
      // than each read.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd pfd{m_out, POLLIN, 0};
      if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return "";
      char buf[512];
      const ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) return "";
      m_buffer.append(buf, static_cast<size_t>(n));
    }
  }
  void Send(const std::string& line) { ASSERT_EQ(write(m_in, line.data(), line.size()), ssize_t(line.size())); }
  void Signal(int sig) { kill(m_pid, sig); }

  // The exit status, or -1 when it does not exit within 10 s.
  int Wait() {
    // Polls 200 times at 50 ms, which is 10 s. A death by signal maps to 128 plus the signal
    // number, so SIGKILL gives 137.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(50000);
    }
    return -1;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1, m_out = -1;
  bool m_exited = false;
  std::string m_buffer;
};

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory.
    char tmpl[] = "/tmp/devicesim-exe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string m_dir;
};

// Reads "listening on …" and the USBMUXD_SOCKET_ADDRESS line, and points
// the usbmux client there.
void expectListening(Process& sim, const std::string& listen) {
  EXPECT_EQ(sim.Line(), "listening on " + listen);
  const std::string env = sim.Line();
  // rfind(..., 0) == 0 tests for the prefix. Everything after the first '=' goes into this test
  // process's environment for the usbmux client calls that follow.
  ASSERT_EQ(env.rfind("USBMUXD_SOCKET_ADDRESS=", 0), 0u) << env;
  setenv("USBMUXD_SOCKET_ADDRESS", env.substr(env.find('=') + 1).c_str(), 1);
}

TEST_F(ExecutableTest, ServesEveryShippedPhoneAndTakesCommands) {
  const std::string listen = "unix:" + m_dir + "/usbmuxd.sock";
  auto shipped = LoadProfiles(ShippedProfilesDir());
  ASSERT_TRUE(shipped.ok()) << shipped.error().Text();
  Process sim({"--listen", listen, "--all-profiles", "--realistic"});
  // One "attached" line per shipped profile comes before the listening line, so the count is taken
  // by loading the same directory here.
  for (size_t i = 0; i < shipped->size(); ++i) EXPECT_EQ(sim.Line().rfind("attached ", 0), 0u);
  expectListening(sim, listen);

  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  ASSERT_EQ(devices->size(), shipped->size());
  EXPECT_EQ(devices->back().ConnectionType, "Network");

  sim.Send("detach " + devices->front().UDID + "\n");
  EXPECT_EQ(sim.Line(), "detached " + devices->front().UDID);
  EXPECT_EQ(usbmux::ListDevices()->size(), shipped->size() - 1);

  sim.Send("stop\n");
  EXPECT_EQ(sim.Line(), "stopped");
  EXPECT_EQ(sim.Wait(), 0);
  // A stop on command removes the Unix socket file it listened on.
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/usbmuxd.sock"));
}

TEST_F(ExecutableTest, SwapsAPhonesPartsOnCommand) {
  const std::string listen = "unix:" + m_dir + "/usbmuxd.sock";
  Process sim({"--listen", listen, "--profile", std::string(TARNWICK_DEVICESIM_PROFILES) + "/clean-iphone15"});
  EXPECT_EQ(sim.Line(), "attached clean-iphone15 as device 1");
  expectListening(sim, listen);
  const std::string udid = usbmux::ListDevices()->front().UDID;
  sim.Send("swap " + udid + " battery display\n");
  EXPECT_EQ(sim.Line(), "swapped battery display on " + udid + ", attached again as device 2");
  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  ASSERT_EQ(devices->size(), 1u);
  EXPECT_EQ(devices->front().UDID, udid);
  EXPECT_EQ(devices->front().DeviceID, 2u);
  sim.Send("stop\n");
  EXPECT_EQ(sim.Line(), "stopped");
}

TEST_F(ExecutableTest, ListensOnALoopbackPortAndStopsOnSIGTERM) {
  Process sim({"--listen", "tcp:127.0.0.1:0", "--profile", std::string(TARNWICK_DEVICESIM_PROFILES) + "/clean-iphone15"});
  EXPECT_EQ(sim.Line().rfind("attached clean-iphone15", 0), 0u);
  const std::string first = sim.Line();
  ASSERT_EQ(first.rfind("listening on tcp:127.0.0.1:", 0), 0u) << first;
  // Port 0 asks for any free port, so the printed address must carry the port actually bound.
  EXPECT_NE(first, "listening on tcp:127.0.0.1:0");
  const std::string env = sim.Line();
  setenv("USBMUXD_SOCKET_ADDRESS", env.substr(env.find('=') + 1).c_str(), 1);
  ASSERT_EQ(usbmux::ListDevices()->size(), 1u);
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST_F(ExecutableTest, RefusesAddressesBeyondLoopbackAndBadArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 1 is expected for off-loopback or unknown-scheme addresses and a missing profile;
  // status 2 for no arguments or a flag without its value.
  for (const Case& c : std::vector<Case>{{{"--listen", "tcp:0.0.0.0:0"}, 1},
                                         {{"--listen", "tcp:192.0.2.1:27015"}, 1},
                                         {{"--listen", "udp:127.0.0.1:0"}, 1},
                                         {{"--listen", "unix:" + m_dir + "/s", "--profile", m_dir + "/none"}, 1},
                                         {{}, 2},
                                         {{"--profile"}, 2}}) {
    Process sim(c.args);
    // The failure message names the last argument so the failing case can be told apart.
    EXPECT_EQ(sim.Wait(), c.status) << (c.args.empty() ? "" : c.args.back());
  }
}

}  // namespace
}  // namespace devicesim::test
