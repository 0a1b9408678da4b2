/*
 * Builds a syscfg block from a dictionary of four-character keys and checks it two ways: the raw
 * header bytes and total size, and that syscfg::Parse reads every value back. Short values sit in
 * their entry slot padded with zeros, and longer ones are stored after the entries. A second test
 * checks that a bad key, a value of an unsupported type or a non-integer array element is refused.
 */
#include "services/syscfg_block.h"

#include <gtest/gtest.h>

#include "syscfg/syscfg.h"

namespace devicesim {
namespace {

using plistx::Array;
using plistx::Data;
using plistx::Dictionary;

// Reads four bytes starting at the given offset, low byte first, so the bytes 05 00 00 00 give 5.
uint32_t le32(const Data& block, size_t at) {
  return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
         uint32_t(block[at + 3]) << 24;
}

TEST(SysCfgBlockTest, BuildsWhatTheParserReadsBack) {
  Dictionary entries{
      {"SrNm", "F17X8FUXJC67"},                                         // plain, zero-padded
      {"WMac", Data{0x8c, 0x86, 0x1e, 0x4a, 0x02, 0xb7}},               // raw bytes
      {"CLHS", Array{int64_t(2), int64_t(0), int64_t(0), int64_t(0)}},  // little-endian words
      {"Batt", "F5D7311MABCHJKL1A"},                                    // 17 bytes: indirect
      {"MtSN", std::string(44, 'C')},
  };
  auto block = BuildSysCfgBlock(entries);
  ASSERT_TRUE(block.ok()) << block.error().Text();
  EXPECT_EQ(std::string(block->begin(), block->begin() + 4), "gfCS");
  EXPECT_EQ(le32(*block, 4), block->size());
  EXPECT_EQ(le32(*block, 20), 5u);
  // The size is a 24-byte header, five 20-byte entries, then the 17-byte and 44-byte values that
  // are too long for their slot: 24 + 100 + 61 = 185.
  EXPECT_EQ(block->size(), 24u + 5 * 20 + 17 + 44);

  auto parsed = syscfg::Parse(*block);
  ASSERT_TRUE(parsed.ok()) << parsed.error().Text();
  EXPECT_EQ(parsed->size(), 5u);
  EXPECT_EQ(parsed->at("SrNm").size(), 16u);
  EXPECT_EQ(syscfg::Text(parsed->at("SrNm")), "F17X8FUXJC67");
  // Raw bytes come back zero-padded to 16.
  EXPECT_EQ(parsed->at("WMac"), (Data{0x8c, 0x86, 0x1e, 0x4a, 0x02, 0xb7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(parsed->at("CLHS")[0], 2);
  EXPECT_EQ(syscfg::Text(parsed->at("Batt")), "F5D7311MABCHJKL1A");
  EXPECT_EQ(parsed->at("Batt").size(), 17u);
  EXPECT_EQ(parsed->at("MtSN").size(), 44u);
}

TEST(SysCfgBlockTest, RefusesMalformedEntries) {
  EXPECT_FALSE(BuildSysCfgBlock({{"Serial", "X"}}).ok());
  EXPECT_FALSE(BuildSysCfgBlock({{"SrNm", true}}).ok());
  EXPECT_FALSE(BuildSysCfgBlock({{"CLHS", Array{"two"}}}).ok());
}

}  // namespace
}  // namespace devicesim
