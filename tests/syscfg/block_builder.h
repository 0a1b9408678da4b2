// Builds syscfg blocks byte by byte for the parser's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace syscfg::testing {

class BlockBuilder {
 public:
  // Header with the magic and the given entry count (written as is, so a
  // test can claim more entries than it adds).
  explicit BlockBuilder(uint32_t count) {
    put("gfCS");
    putLE32(0);
    putLE32(0x20000);
    putLE32(0x00020002);
    putLE32(0);
    putLE32(count);
  }

  // A plain entry: the tag's bytes as stored (already reversed) and up to 16
  // value bytes, zero-padded.
  BlockBuilder& Plain(const std::string& storedTag, const std::string& value) {
    put(storedTag);
    std::string padded = value;
    padded.resize(16, '\0');
    put(padded);
    return *this;
  }

  // An indirect entry naming the stored real tag, a size and an offset.
  BlockBuilder& Indirect(const std::string& storedTag, uint32_t size, uint32_t offset) {
    put("BTNC");
    put(storedTag);
    putLE32(size);
    putLE32(offset);
    putLE32(0);
    return *this;
  }

  BlockBuilder& Raw(const std::string& bytes) {
    put(bytes);
    return *this;
  }

  size_t size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  void put(const std::string& s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
  void putLE32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t> m_bytes;
};

}  // namespace syscfg::testing
