/*
 * Checks WriteFramed and ReadFramed, which carry one dictionary as a 4-byte big-endian length
 * followed by that many bytes of XML plist. PatternStream stands in for a connection: reads serve
 * a prefix and then filler up to a set total before returning base::ErrEOF, and writes are
 * recorded and counted. The tests check that a message goes out in one write and that the
 * kMaxFrame limit holds on both sides of the boundary, measuring how much input was consumed. They
 * also cover short reads and the prefixes that decode and encode errors carry.
 */
#include "plistx/framed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plistx/codec.h"

namespace plistx {
namespace {

// Serves a fixed prefix followed by filler bytes up to a total length, so a
// test can send a 64 MiB frame without holding 64 MiB of input; records
// what is written.
class PatternStream : public base::Stream {
 public:
  PatternStream(std::string prefix, size_t total, char filler = ' ')
      : m_prefix(std::move(prefix)), m_total(total), m_filler(filler) {}

  // Serves min(buffer, remaining) bytes, first whatever prefix is left and then filler; for
  // example, with a 6-byte prefix, a total of 10 and 4 bytes already served, a 4-byte buffer gets
  // 2 prefix bytes and 2 fillers.
  base::Result<size_t> Read(std::span<uint8_t> buf) override {
    // EOF comes only once total bytes are served, so a total shorter than the prefix cuts the
    // prefix off.
    if (m_served == m_total) return base::ErrEOF;
    size_t n = std::min(buf.size(), m_total - m_served);
    size_t fromPrefix = m_served < m_prefix.size() ? std::min(n, m_prefix.size() - m_served) : 0;
    std::memcpy(buf.data(), m_prefix.data() + m_served, fromPrefix);
    std::memset(buf.data() + fromPrefix, m_filler, n - fromPrefix);
    m_served += n;
    return n;
  }
  base::Status Write(std::span<const uint8_t> data) override {
    m_written.insert(m_written.end(), data.begin(), data.end());
    // Counted so tests can check that a frame goes out in a single write.
    ++m_writes;
    return base::Ok();
  }
  void Close() override {}
  void SetDeadline(base::Deadline) override {}

  size_t served() const { return m_served; }
  const std::vector<uint8_t>& written() const { return m_written; }
  int writes() const { return m_writes; }

 private:
  std::string m_prefix;
  size_t m_total;
  char m_filler;
  size_t m_served = 0;
  std::vector<uint8_t> m_written;
  int m_writes = 0;
};

// The frame header: n as four big-endian bytes.
std::string lengthPrefix(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

// A complete XML dictionary; the filler spaces served after it act as trailing whitespace the
// decoder accepts.
constexpr std::string_view kSmallDict = "<plist version=\"1.0\"><dict><key>Request</key><string>QueryType</string></dict></plist>";

TEST(FramedTest, WriteThenReadInOneWrite) {
  PatternStream out("", 0);
  Dictionary message{{"Request", Value("GetValue")}, {"Key", Value("ProductType")}};
  ASSERT_TRUE(WriteFramed(out, Value(message)).ok());
  EXPECT_EQ(out.writes(), 1);
  const auto& frame = out.written();
  // Rebuilds the big-endian header, which must equal the payload length.
  uint32_t length = uint32_t{frame[0]} << 24 | frame[1] << 16 | frame[2] << 8 | frame[3];
  EXPECT_EQ(length, frame.size() - 4);
  EXPECT_EQ(std::string(frame.begin() + 4, frame.end()), EncodeXML(Value(message)).value());

  // Feeds the recorded frame back as input.
  PatternStream in(std::string(frame.begin(), frame.end()), frame.size());
  EXPECT_EQ(ReadFramed(in).value(), message);
}

TEST(FramedTest, FrameAboveLimitIsRefusedUnread) {
  // The header announces one byte over the limit, and served() staying at 4 shows the payload was
  // never read.
  PatternStream in(lengthPrefix(kMaxFrame + 1) + std::string(kSmallDict), 4 + kMaxFrame + 1);
  auto got = ReadFramed(in);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text(), "plist message of 67108865 bytes exceeds limit");
  EXPECT_EQ(in.served(), 4u);
}

TEST(FramedTest, FrameAtLimitIsRead) {
  // A small dictionary padded with trailing whitespace to exactly 64 MiB.
  PatternStream in(lengthPrefix(kMaxFrame) + std::string(kSmallDict), 4 + kMaxFrame);
  auto got = ReadFramed(in);
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(String(Get(*got, "Request")), "QueryType");
  // The whole frame was consumed: the header plus kMaxFrame bytes.
  EXPECT_EQ(in.served(), 4u + kMaxFrame);
}

TEST(FramedTest, ShortReadsReturnTheStreamError) {
  // The header claims 100 bytes, but only 10 are served in total: 4 of header and 6 of payload.
  PatternStream cutPayload(lengthPrefix(100) + "<plist>", 4 + 10);
  auto got = ReadFramed(cutPayload);
  ASSERT_FALSE(got.ok());
  // Running out mid-frame reports ErrUnexpectedEOF, not the stream's plain EOF.
  EXPECT_TRUE(base::Is(got.error(), base::ErrUnexpectedEOF));

  // Only two of the four header bytes arrive.
  PatternStream cutHeader("\x00\x00", 2);
  got = ReadFramed(cutHeader);
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(base::Is(got.error(), base::ErrUnexpectedEOF));
}

TEST(FramedTest, DecodeErrors) {
  // 27 bytes are the 22-byte document plus five spaces; it decodes, but to a boolean.
  PatternStream notDict(lengthPrefix(27) + "<plist><true/></plist>     ", 4 + 27);
  auto got = ReadFramed(notDict);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text(), "plist root is not a dictionary");

  PatternStream garbage(lengthPrefix(5) + "hello", 4 + 5);
  got = ReadFramed(garbage);
  ASSERT_FALSE(got.ok());
  // rfind at position 0 checks for a prefix.
  EXPECT_EQ(got.error().Text().rfind("decode plist: ", 0), 0u) << got.error().Text();
}

TEST(FramedTest, EncodeErrorIsWrapped) {
  PatternStream out("", 0);
  // An empty Value cannot be encoded, and writes() of 0 shows nothing was sent.
  auto status = WriteFramed(out, Value(Dictionary{{"Bad", Value()}}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().Text().rfind("encode plist: ", 0), 0u) << status.error().Text();
  EXPECT_EQ(out.writes(), 0);
}

}  // namespace
}  // namespace plistx
