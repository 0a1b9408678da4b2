/*
 * Tests syscfg Parse on blocks built byte by byte: a 24-byte header ending in the entry count,
 * then 20-byte entries. Each entry holds either a reversed tag with 16 value bytes, or a BTNC
 * marker naming a tag, a size and an offset into the block. Parse maps each tag, read forwards, to
 * its bytes, and later entries replace earlier ones. It refuses a bad magic, an oversized count,
 * an out-of-range indirect value, and values whose sum exceeds the block.
 */
#include <gtest/gtest.h>

#include "block_builder.h"
#include "syscfg/syscfg.h"

namespace syscfg {
namespace {

using testing::BlockBuilder;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(ParseTest, HeaderWithoutEntriesGivesEmptyMap) {
  BlockBuilder block(0);
  // Magic plus five 32-bit fields: 4 + 5 * 4 = 24 bytes.
  ASSERT_EQ(block.size(), 24u);
  auto entries = Parse(block.bytes());
  ASSERT_TRUE(entries.ok()) << entries.error().Text();
  EXPECT_TRUE(entries->empty());
}

TEST(ParseTest, RejectsWhatIsNoBlock) {
  std::vector<uint8_t> shortBlock = BlockBuilder(0).bytes();
  shortBlock.pop_back();
  std::vector<uint8_t> wrongMagic = BlockBuilder(0).bytes();
  wrongMagic[0] = 'S';  // "SfCS": the magic must be stored reversed
  for (const auto& bytes : {std::vector<uint8_t>{}, shortBlock, wrongMagic}) {
    auto entries = Parse(bytes);
    ASSERT_FALSE(entries.ok());
    EXPECT_TRUE(base::Is(entries.error(), ErrNotSysCfg));
    EXPECT_EQ(entries.error().Text(), "syscfg: not a syscfg block");
  }
}

TEST(ParseTest, CountBeyondTheBlockFails) {
  BlockBuilder block(3);
  block.Plain("mNrS", "A").Plain("#doM", "B");
  auto entries = Parse(block.bytes());
  ASSERT_FALSE(entries.ok());
  // The header plus two entries is 24 + 40 = 64 bytes, short of the 24 + 60 that three entries
  // need.
  EXPECT_EQ(entries.error().Text(), "syscfg: 3 entries do not fit in 64 bytes");
  EXPECT_FALSE(base::Is(entries.error(), ErrNotSysCfg));
}

TEST(ParseTest, HugeCountDoesNotWrapAround) {
  // 24 + 20 * 0xCCCCCCCD wraps to 28 in 32 bits.
  BlockBuilder block(0xCCCCCCCDu);
  // Four extra bytes make the block 28 bytes, equal to the wrapped sum, so only a size check that
  // does not wrap refuses the count.
  block.Raw("pad!");
  auto entries = Parse(block.bytes());
  ASSERT_FALSE(entries.ok());
  EXPECT_EQ(entries.error().Text(), "syscfg: 3435973837 entries do not fit in 28 bytes");
}

TEST(ParseTest, PlainEntryKeepsAllSixteenBytes) {
  BlockBuilder block(1);
  block.Plain("mNrS", "F17X8FUXKPGD");
  auto entries = Parse(block.bytes());
  ASSERT_TRUE(entries.ok()) << entries.error().Text();
  ASSERT_EQ(entries->count("SrNm"), 1u);
  const Bytes& value = entries->at("SrNm");
  EXPECT_EQ(value, bytesOf(std::string("F17X8FUXKPGD\0\0\0\0", 16)));
  EXPECT_EQ(Text(value), "F17X8FUXKPGD");
}

TEST(ParseTest, IndirectEntriesReadFromTheBlock) {
  BlockBuilder block(2);
  // The two entries end at 24 + 40 = 64, so the 17 raw bytes span offsets 64 to 81, and the empty
  // second value sits right at 81.
  block.Indirect("ttaB", 17, 64).Indirect("NrSN", 0, 81).Raw("F5D7311NABCDEFGHJ");
  auto entries = Parse(block.bytes());
  ASSERT_TRUE(entries.ok()) << entries.error().Text();
  EXPECT_EQ(entries->at("Batt"), bytesOf("F5D7311NABCDEFGHJ"));
  ASSERT_EQ(entries->count("NSrN"), 1u);  // a zero size right at the end is fine
  EXPECT_TRUE(entries->at("NSrN").empty());
  // The BTNC marker itself never becomes a key.
  EXPECT_EQ(entries->count("CNTB"), 0u);
}

TEST(ParseTest, IndirectEntryOutsideTheBlockFailsTheWholeParse) {
  struct Case {
    uint32_t size, offset;
    std::string text;
  };
  // The block is 24 + 2 * 20 + 4 = 68 bytes long.
  for (const Case& c : {Case{5, 64, "syscfg: Batt: 5 bytes at 64 lie outside the block"},
                        Case{1, 68, "syscfg: Batt: 1 bytes at 68 lie outside the block"},
                        Case{0xFFFFFFFFu, 2, "syscfg: Batt: 4294967295 bytes at 2 lie outside the block"}}) {
    BlockBuilder block(2);
    // The raw bytes sit at 64 to 68, so 5 bytes at 64 run past the end and 1 byte at 68 starts at
    // it; 0xFFFFFFFF + 2 wraps to 1 in 32 bits yet is still refused.
    block.Plain("mNrS", "GOOD").Indirect("ttaB", c.size, c.offset).Raw("1234");
    auto entries = Parse(block.bytes());
    ASSERT_FALSE(entries.ok()) << c.text;
    EXPECT_EQ(entries.error().Text(), c.text);
  }
}

TEST(ParseTest, LastEntryOfATagWins) {
  BlockBuilder block(3);
  // Three entries end at 24 + 60 = 84, so the indirect SrNm reads the trailing LAST and, coming
  // after the plain FIRST, replaces it.
  block.Plain("mNrS", "FIRST").Indirect("mNrS", 4, 84).Plain("#doM", "MWLT2").Raw("LAST");
  auto entries = Parse(block.bytes());
  ASSERT_TRUE(entries.ok()) << entries.error().Text();
  EXPECT_EQ(entries->at("SrNm"), bytesOf("LAST"));
  EXPECT_EQ(Text(entries->at("Mod#")), "MWLT2");
}

TEST(ParseTest, ValuesTogetherStayWithinTheBlock) {
  // Indirect entries that all point at the whole block: a crafted block of a
  // megabyte with fifty thousand of them asked for tens of gigabytes. Two
  // tags are enough to keep more than the block holds.
  BlockBuilder twoTags(2);
  twoTags.Indirect("1GAT", 64, 0).Indirect("2GAT", 64, 0);
  auto refused = Parse(twoTags.bytes());
  ASSERT_FALSE(refused.ok());
  // Each value alone fits the 64-byte block; their sum of 128 does not.
  EXPECT_EQ(refused.error().Text(), "syscfg: values of 128 bytes do not fit in 64 bytes");

  // One tag again and again keeps only its last value, copied once.
  BlockBuilder oneTag(3);
  // With three entries the block is 84 bytes, so each entry names the whole block; repeats of one
  // tag count once toward the total.
  oneTag.Indirect("1GAT", 84, 0).Indirect("1GAT", 84, 0).Indirect("1GAT", 84, 0);
  auto kept = Parse(oneTag.bytes());
  ASSERT_TRUE(kept.ok()) << kept.error().Text();
  EXPECT_EQ(kept->at("TAG1").size(), 84u);
}

}  // namespace
}  // namespace syscfg
