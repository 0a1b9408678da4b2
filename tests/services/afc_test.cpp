/*
 * Tests the AFC client against FakeAFCDevice, which serves set directories and files over the
 * stream that Start returns and records each request it gets, which Finish hands back in order. An
 * override can answer chosen requests with packets built by AFCAnswer and AFCStatusAnswer, so a
 * test can feed the client bad replies. The cases cover listing, stat, chunked reads under a
 * limit, status errors that leave the client usable, framing faults that break it, and keeping the
 * bytes read before a failure.
 */
#include "services/afc.h"

#include <gtest/gtest.h>

#include "fake_afc_device.h"

namespace services {
namespace {

using testing::AFCAnswer;
using testing::AFCStatusAnswer;
using testing::FakeAFCDevice;

// Operation code these tests put on crafted data answers.
constexpr uint64_t kOpData = 6;

// "." and ".." are dropped, and the rest keep the device's order ("b" before "a"), unsorted.
TEST(AFCTest, ReadDirDropsDotEntriesAndKeepsDeviceOrder) {
  FakeAFCDevice device;
  device.AddDir("/Analytics", {".", "..", "b", "a"});
  AFC afc(device.Start());
  auto names = afc.ReadDir("/Analytics");
  ASSERT_TRUE(names.ok()) << names.error().Text();
  EXPECT_EQ(*names, (std::vector<std::string>{"b", "a"}));
  afc.Close();
  // The first request carries packet number 1.
  EXPECT_EQ(device.Finish().front().number, 1u);
}

TEST(AFCTest, StatReadsSizeTimeAndKind) {
  FakeAFCDevice device;
  // Size comes out as 5, the length of "12345", and ModTime keeps the full nanoseconds.
  device.AddFile("/log", {"12345", 1714555815123456789, -1});
  device.AddDir("/dir", {});
  device.SetOverride([](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
    if (r.path != "/odd") return std::nullopt;
    // The explicit length 36 keeps the embedded NULs, and "\0001" is a NUL followed by '1'. A
    // non-numeric st_size ("large") and st_mtime ("-") still give a successful Stat, with both
    // read as zero.
    return AFCAnswer(r.number, kOpData, {}, std::string("st_size\0large\0st_mtime\0-\0st_nlink\0001\0", 36));
  });
  AFC afc(device.Start());

  auto file = afc.Stat("/log");
  ASSERT_TRUE(file.ok()) << file.error().Text();
  EXPECT_EQ(file->Size, 5);
  EXPECT_EQ(file->ModTime.time_since_epoch(), std::chrono::nanoseconds(1714555815123456789));
  EXPECT_FALSE(file->IsDir);

  auto dir = afc.Stat("/dir");
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(dir->IsDir);

  auto odd = afc.Stat("/odd");
  ASSERT_TRUE(odd.ok()) << odd.error().Text();
  EXPECT_EQ(odd->Size, 0);
  EXPECT_EQ(odd->ModTime.time_since_epoch().count(), 0);
}

// 2 MiB is two full chunks of AFC::kReadChunk (1048576 bytes, as the error text below shows). The
// third read comes back empty and ends the file, then one close follows.
TEST(AFCTest, ReadFileOfTwoMiBTakesThreeReadsAndCloses) {
  FakeAFCDevice device;
  std::string bytes(2 * 1024 * 1024, '\0');
  // Multiplying by 7 makes the bytes vary, so a chunk in the wrong place or a repeated chunk would
  // fail the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  device.AddFile("/big", {bytes, 0, -1});
  AFC afc(device.Start());
  auto read = afc.ReadFile("/big", 32 * 1024 * 1024);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
  afc.Close();
  device.Finish();
  EXPECT_EQ(device.Count(kAFCOpFileRead), 3);
  EXPECT_EQ(device.Count(kAFCOpFileClose), 1);
}

// With a limit of 1 MiB + 1, one chunk (1 MiB) is still under it, so a second read runs. After
// that, 2 MiB passes the limit and reading stops, leaving the third MiB of the file unread.
TEST(AFCTest, ReadFileStopsOnceTheLimitIsReached) {
  FakeAFCDevice device;
  device.AddFile("/big", {std::string(3 * 1024 * 1024, 'x'), 0, -1});
  AFC afc(device.Start());
  auto read = afc.ReadFile("/big", 1024 * 1024 + 1);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 2u * 1024 * 1024);  // the last chunk may pass the limit
  afc.Close();
  device.Finish();
  EXPECT_EQ(device.Count(kAFCOpFileRead), 2);
}

// A read answered with one byte more than the chunk asked for is refused,
// and the client is broken: the phone does not follow the protocol.
TEST(AFCTest, ReadThatReturnsMoreThanAskedIsRefused) {
  FakeAFCDevice device;
  device.AddFile("/f", {"x", 0, -1});
  device.SetOverride([](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
    if (r.operation != kAFCOpFileRead) return std::nullopt;
    // Every read is answered with one byte past the chunk asked for.
    return AFCAnswer(r.number, kOpData, {}, std::string(AFC::kReadChunk + 1, 'z'));
  });
  AFC afc(device.Start());
  auto read = afc.ReadFile("/f", 32 * 1024 * 1024);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().Text(), "afc read /f: afc: 1048577 bytes in answer to a read of 1048576");
  EXPECT_TRUE(afc.Broken());
  afc.Close();
  device.Finish();
}

// Only packet 1, the stat, gets status 8. The error keeps that code as an AFCError under the "afc
// stat" prefix, and since the stream stays in step, the ReadDir that follows is answered normally.
TEST(AFCTest, StatusErrorIsWrappedAndLeavesClientUsable) {
  FakeAFCDevice device;
  device.AddDir("/", {"x"});
  device.SetOverride([](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
    if (r.number == 1) return AFCStatusAnswer(r.number, 8);
    return std::nullopt;
  });
  AFC afc(device.Start());
  auto failed = afc.Stat("/missing");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(), "afc stat /missing: afc status 8");
  const AFCError* status = base::As<AFCError>(failed.error());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Code, 8u);
  EXPECT_FALSE(afc.Broken());
  auto names = afc.ReadDir("/");
  ASSERT_TRUE(names.ok()) << names.error().Text();
  EXPECT_EQ(*names, std::vector<std::string>{"x"});
}

// Answers that leave the stream out of step break the client: the next
// request fails with ErrServiceBroken and is never written.
TEST(AFCTest, FramingFaultsBreakTheClient) {
  // Each case corrupts only the answer to packet 1. hangUp makes the fake close the stream after
  // that answer, so a cut-off reply ends in EOF rather than a wait.
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(uint64_t number)> reply;
    std::string text;
    bool hangUp = false;  // the device goes away after its answer
  };
  // In the "short status" case, a 4-byte status payload is refused as short.
  const std::vector<Case> cases = {
      {"packet number off by one", [](uint64_t n) { return AFCStatusAnswer(n + 1, 0); },
       "afc readdir /: afc: reply to packet 2, expected 1"},
      {"bad magic",
       [](uint64_t n) {
         auto reply = AFCStatusAnswer(n, 0);
         reply[0] = 'X';
         return reply;
       },
       "afc readdir /: afc: bad magic"},
      {"this length 39",
       [](uint64_t n) {
         auto reply = AFCAnswer(n, 1, {}, "");
         // Offset 8 holds the entire length and offset 16 the length of this packet, and the
         // message prints them as this/entire. An empty answer is 40 bytes, so 39 is below even
         // the header.
         reply[8] = reply[16] = 39;
         return reply;
       },
       "afc readdir /: afc: bad packet lengths 39/39"},
      {"this length past entire length",
       [](uint64_t n) {
         auto reply = AFCAnswer(n, kOpData, {}, "");
         // Setting this length to 48 puts it past the entire length of 40, which is why the text
         // reads "48/40".
         reply[16] = 48;
         return reply;
       },
       "afc readdir /: afc: bad packet lengths 48/40"},
      {"entire length above 64 MiB",
       [](uint64_t n) {
         auto reply = AFCAnswer(n, kOpData, {}, "");
         std::vector<uint8_t> length;
         // kAFCMaxPacket + 1 is 67108865, one byte past 64 MiB.
         PutUint64LE(length, kAFCMaxPacket + 1);
         std::copy(length.begin(), length.end(), reply.begin() + 8);
         return reply;
       },
       "afc readdir /: afc: bad packet lengths 40/67108865"},
      {"short status", [](uint64_t n) { return AFCAnswer(n, kAFCOpStatus, {1, 0, 0, 0}, ""); },
       "afc readdir /: afc: short status"},
      {"cut off data",
       [](uint64_t n) {
         auto reply = AFCAnswer(n, kOpData, {}, "abcdef");
         // Three of the six data bytes are cut off, so the client runs out of stream while reading
         // the payload.
         reply.resize(reply.size() - 3);
         return reply;
       },
       "afc readdir /: unexpected EOF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAFCDevice device;
    device.AddDir("/", {"a"});
    device.SetOverride([&c](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
      if (r.number != 1) return std::nullopt;
      return c.reply(r.number);
    });
    if (c.hangUp) device.SetHangUpAfter(1);
    AFC afc(device.Start());
    auto first = afc.ReadDir("/");
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().Text(), c.text);
    EXPECT_TRUE(afc.Broken());
    auto second = afc.ReadDir("/");
    ASSERT_FALSE(second.ok());
    // The second ReadDir fails before anything is sent, so Finish shows only the first request.
    EXPECT_TRUE(base::Is(second.error(), ErrServiceBroken));
    afc.Close();
    EXPECT_EQ(device.Finish().size(), 1u);
  }
}

TEST(AFCTest, OpenWithoutHandleAndReadFailureKeepsBytesSoFar) {
  FakeAFCDevice device;
  device.AddFile("/f", {std::string(1024 * 1024, 'y') + "tail", 0, -1});
  device.AddFile("/nohandle", {"z", 0, -1});
  device.SetOverride([](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
    // The open answer carries a 2-byte payload, too short for a handle, so ReadFile fails with "no
    // handle".
    if (r.operation == kAFCOpFileOpen && r.path == "/nohandle") return AFCAnswer(r.number, 14, {1, 2}, "");
    // The reply number 11 does not match packet 4, the second read of "/f", so the stream goes out
    // of step after one full chunk.
    if (r.operation == kAFCOpFileRead && r.number == 4) return AFCStatusAnswer(11, 0);
    return std::nullopt;
  });
  AFC afc(device.Start());
  auto noHandle = afc.ReadFile("/nohandle", 100);
  ASSERT_FALSE(noHandle.ok());
  EXPECT_EQ(noHandle.error().Text(), "afc open /nohandle: no handle");

  // Packets: 1 open /nohandle, 2 open /f, 3 read, 4 read (answered as 11).
  std::vector<uint8_t> partial;
  auto read = afc.ReadFile("/f", 1 << 25, &partial);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().Text(), "afc read /f: afc: reply to packet 11, expected 4");
  // The first 1 MiB chunk, read before the failure, is kept in partial even though ReadFile
  // returns an error.
  EXPECT_EQ(partial.size(), 1024u * 1024);
  afc.Close();
  device.Finish();
  EXPECT_EQ(device.Count(kAFCOpFileClose), 0);  // broken: the close is not written
}

}  // namespace
}  // namespace services
