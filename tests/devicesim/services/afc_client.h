// Speaks raw AFC packets to a simulated service, written out byte by byte
// here rather than through the simulator's own packet code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/stream.h"

namespace devicesim::testing {

struct AFCReply {
  // Sequence number that the reply header carries, read from offset 24.
  uint64_t number = 0;
  uint64_t operation = 0;
  std::vector<uint8_t> header;
  std::vector<uint8_t> data;

  // Reads the little-endian 64-bit value stored at header bytes at through at+7. header.at throws
  // when there are fewer than at+8 bytes. For example, Word() on an open reply gives the file
  // handle.
  uint64_t Word(size_t at = 0) const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | header.at(at + i);
    return v;
  }
  // Zero-terminated strings of the data.
  std::vector<std::string> Strings() const {
    std::vector<std::string> out;
    std::string cur;
    // Bytes after the last zero are dropped, and two zeros in a row yield an empty string.
    for (uint8_t b : data) {
      if (b == 0) {
        out.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(char(b));
      }
    }
    return out;
  }
};

class AFCClient {
 public:
  explicit AFCClient(base::Stream& stream) : m_stream(stream) {}

  // Builds a 40-byte header of five little-endian words (magic, two lengths, packet number,
  // operation) followed by the payload. Both length fields count the payload, so the payload
  // travels as header and the data part is empty; Path("/") gives 42 in each.
  base::Result<AFCReply> Call(uint64_t op, const std::vector<uint8_t>& payload) {
    // The guard bounds the write and both reads to five seconds.
    base::DeadlineGuard deadline(m_stream, std::chrono::seconds(5));
    std::vector<uint8_t> packet = {'C', 'F', 'A', '6', 'L', 'P', 'A', 'A'};
    put(packet, 40 + payload.size());
    put(packet, 40 + payload.size());
    // Pre-increment numbers the first packet 1.
    put(packet, ++m_number);
    put(packet, op);
    packet.insert(packet.end(), payload.begin(), payload.end());
    TRY(m_stream.Write(packet));
    std::vector<uint8_t> head(40);
    TRY(base::ReadFull(m_stream, head));
    AFCReply reply;
    auto word = [&](size_t at) {
      uint64_t v = 0;
      for (int i = 7; i >= 0; --i) v = v << 8 | head[at + i];
      return v;
    };
    // A reply whose first eight bytes differ is rejected before its lengths are used.
    if (std::string(head.begin(), head.begin() + 8) != "CFA6LPAA") return base::Error("bad magic");
    reply.number = word(24);
    reply.operation = word(32);
    // word(16) is the reply's header length and word(8) its total length. Values of 48 and 60 mean
    // 8 header bytes then 12 data bytes, read in that order.
    reply.header.resize(word(16) - 40);
    reply.data.resize(word(8) - word(16));
    TRY(base::ReadFull(m_stream, reply.header));
    TRY(base::ReadFull(m_stream, reply.data));
    return reply;
  }

  // The prefix comes first, then the path and a terminating zero; callers pass Words({mode}) as
  // the prefix so the mode word leads.
  static std::vector<uint8_t> Path(const std::string& path, std::vector<uint8_t> prefix = {}) {
    prefix.insert(prefix.end(), path.begin(), path.end());
    prefix.push_back(0);
    return prefix;
  }

  static std::vector<uint8_t> Words(std::initializer_list<uint64_t> words) {
    std::vector<uint8_t> out;
    for (uint64_t w : words) put(out, w);
    return out;
  }

  // Number of the last packet sent, which each reply is expected to echo.
  uint64_t number() const { return m_number; }

 private:
  // Writes least significant byte first: 1 becomes 01 followed by seven zero bytes.
  static void put(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }

  base::Stream& m_stream;
  uint64_t m_number = 0;
};

}  // namespace devicesim::testing
