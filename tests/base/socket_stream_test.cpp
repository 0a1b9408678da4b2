#include "base/socket_stream.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <thread>

#include "base/listener.h"

namespace {

std::pair<std::unique_ptr<base::SocketStream>, std::unique_ptr<base::SocketStream>> socketPair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  return {std::make_unique<base::SocketStream>(fds[0]), std::make_unique<base::SocketStream>(fds[1])};
}

TEST(SocketStream, ReadFullAcrossWritesAndEndOfStream) {
  auto [a, b] = socketPair();
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_TRUE(a->Write(hello).ok());
  uint8_t buf[3];
  ASSERT_TRUE(base::ReadFull(*b, buf).ok());
  a.reset();
  auto r = base::ReadFull(*b, buf);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::Is(r.error(), base::ErrUnexpectedEOF));
  r = base::ReadFull(*b, buf);
  EXPECT_TRUE(base::Is(r.error(), base::ErrEOF));
}

TEST(SocketStream, DeadlineGivesATimeout) {
  auto [a, b] = socketPair();
  b->SetDeadline(base::After(std::chrono::milliseconds(20)));
  uint8_t buf[1];
  auto r = b->Read(buf);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::IsTimeout(r.error()));
}

TEST(SocketStream, CloseFromAnotherThreadEndsABlockedRead) {
  auto [a, b] = socketPair();
  base::SocketStream* reader = b.get();
  std::thread closer([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reader->Close();
  });
  uint8_t buf[1];
  auto r = b->Read(buf);
  closer.join();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::Is(r.error(), base::ErrClosed));
}

TEST(Dial, ConnectsOverTCPAndUnixAndReportsRefusal) {
  auto tcp = base::Listener::Loopback(0);
  ASSERT_TRUE(tcp.ok());
  auto conn = base::Dial("tcp", (*tcp)->Address(), std::chrono::seconds(1));
  ASSERT_TRUE(conn.ok()) << conn.error().Text();
  auto accepted = (*tcp)->Accept();
  ASSERT_TRUE(accepted.ok());

  const std::string path = ::testing::TempDir() + "/dial_test.sock";
  auto unix = base::Listener::Unix(path);
  ASSERT_TRUE(unix.ok());
  EXPECT_TRUE(base::Dial("unix", path, std::chrono::seconds(1)).ok());

  auto refused = base::Dial("tcp", "127.0.0.1:1", std::chrono::seconds(1));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().Text().find("refused"), std::string::npos) << refused.error().Text();
}

}  // namespace
