// Talks to the real usbmuxd daemon. Where none runs, the test starts one
// ("usbmuxd -f -p -U root") and stops it at the end, which also shows that
// the event stream closes when the daemon goes away. Where the daemon
// cannot be run here, every test is skipped with the reason.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../cmd/run_program.h"
#include "usbmux/usbmux.h"

namespace {

constexpr const char* kSocket = "/var/run/usbmuxd";

bool daemonAnswers() { return usbmux::Dial().ok(); }

class RealDaemon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("USBMUXD_SOCKET_ADDRESS");
    if (daemonAnswers()) return;  // someone else's daemon: use it, never stop it
    if (::geteuid() != 0 || ::access("/usr/sbin/usbmuxd", X_OK) != 0) {
      s_skipReason = "usbmuxd is not installed or this is not root: cannot start the real daemon";
      return;
    }
    s_child = ::fork();
    if (s_child == 0) {
      // The daemon's own log lines would only clutter the test output.
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execl("/usr/sbin/usbmuxd", "usbmuxd", "-f", "-p", "-U", "root", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100 && !daemonAnswers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!daemonAnswers()) s_skipReason = "the real usbmuxd did not start listening on /var/run/usbmuxd";
  }

  static void TearDownTestSuite() { stopOurDaemon(); }

  static bool stopOurDaemon() {
    if (s_child <= 0) return false;
    ::kill(s_child, SIGTERM);
    ::waitpid(s_child, nullptr, 0);
    s_child = -1;
    return true;
  }

  void SetUp() override {
    if (!s_skipReason.empty()) GTEST_SKIP() << s_skipReason;
  }

  static inline pid_t s_child = -1;
  static inline std::string s_skipReason;
};

TEST_F(RealDaemon, ListsNoDevicesAndReadsItsIdentifier) {
  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  EXPECT_TRUE(devices->empty());
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  auto buid = (*conn)->ReadBUID();
  ASSERT_TRUE(buid.ok()) << buid.error().Text();
  EXPECT_FALSE(buid->empty());
}

TEST_F(RealDaemon, TarnwickListPrintsNothingWithoutDevices) {
  auto r = testing_cli::RunProgram(TARNWICK_BINARY, {"-list"}, {"USBMUXD_SOCKET_ADDRESS=", "LANG=C"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(RealDaemon, PairRecordSavedReadsBackFieldForField) {
  const std::string udid = "00008030-00000000DEADBEEF";
  usbmux::PairRecord record;
  record.HostID = "5A3C1F4E-2B7D-4E8A-9C6F-0D1E2F3A4B5C";
  record.SystemBUID = "TEST-BUID";
  record.HostCertificate = {'h', 'c'};
  record.HostPrivateKey = {'h', 'k'};
  record.DeviceCertificate = {'d', 'c'};
  record.RootCertificate = {'r', 'c'};
  record.RootPrivateKey = {'r', 'k'};
  record.EscrowBag = {1, 2, 3};
  record.WiFiMACAddress = "8c:86:1e:4a:02:b7";
  {
    auto conn = usbmux::Dial();
    ASSERT_TRUE(conn.ok());
    auto saved = (*conn)->SavePairRecord(udid, 0, record);
    ASSERT_TRUE(saved.ok()) << saved.error().Text();
  }
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  auto read = (*conn)->ReadPairRecord(udid);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(*read, record);
  auto again = usbmux::Dial();
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE((*again)->DeletePairRecord(udid).ok());
}

TEST_F(RealDaemon, ConnectToAnAbsentDeviceIsRefused) {
  auto stream = usbmux::ConnectPort(4242, 62078);
  ASSERT_FALSE(stream.ok());
  EXPECT_EQ(stream.error().Text(), "usbmux Connect: device not connected (2)");
}

TEST_F(RealDaemon, ListenQueueClosesWhenTheDaemonStops) {
  if (s_child <= 0) GTEST_SKIP() << "the daemon here was not started by this test; it is left running";
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok()) << events.error().Text();
  ASSERT_TRUE(stopOurDaemon());
  // Without devices no event arrives; the queue just closes.
  while (auto event = (*events)->Pop()) {
  }
  SUCCEED();
}

}  // namespace
