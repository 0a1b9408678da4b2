/*
 * Checks Key, the dictionary's key type, and Dictionary, a map kept sorted by key. The Key tests
 * take empty, short, long and embedded-zero texts through copy, move and self-assignment, and
 * check that ordering matches std::string comparison. The Dictionary tests cover insertion in any
 * order, emplace versus insert_or_assign, operator[], erase counts, at on a missing key, and
 * FromUnsorted collapsing repeated keys to their last value.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plistx/value.h"

namespace plistx {
namespace {

// Collects keys in iteration order, which the tests expect to be sorted.
std::vector<std::string> keysOf(const Dictionary& d) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : d) keys.push_back(key.str());
  return keys;
}

TEST(KeyTest, HoldsShortAndLongTexts) {
  // The texts span empty, about 30 bytes and well past that, plus one with an embedded zero that
  // view() must keep by length.
  const std::string texts[] = {"", "CycleCount", std::string(30, 'a'), std::string(31, 'b'),
                               "IORegistryEntryChildrenAndMoreThanThirtyBytes", std::string("a\0b", 3)};
  for (const std::string& text : texts) {
    Key key(text);
    EXPECT_EQ(key.view(), text);
    // c_str() must still end in a terminator after the text's full length, even when the text
    // holds an inner zero.
    EXPECT_EQ(key.c_str()[key.size()], '\0');
    Key copy = key;
    Key moved = std::move(copy);
    EXPECT_EQ(moved, key) << text;
    EXPECT_TRUE(copy.empty()) << "a moved-from key is empty";
    copy = moved;
    // Self-assignment through a reference must leave the text intact.
    Key& same = copy;
    copy = same;
    EXPECT_EQ(copy.view(), text);
    // Move assignment over a key that already holds text.
    moved = Key("x");
    EXPECT_EQ(moved, "x");
  }
}

TEST(KeyTest, OrdersAsStringsDo) {
  // Bytes compare unsigned, so "é" (0xC3 0xA9) sorts after "z".
  const std::vector<std::string> texts = {"", "A", "Z", "a", "ab", std::string(40, 'a'), "z", "\xC3\xA9"};
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(Key(texts[i]) < Key(texts[j]), texts[i] < texts[j]) << texts[i] << " vs " << texts[j];
    }
  }
}

TEST(DictionaryTest, StaysSortedWhateverTheOrderOfInsertion) {
  Dictionary d;
  // Uppercase sorts before lowercase and digits compare as bytes, so Property10 precedes
  // Property9.
  for (const char* key : {"m", "b", "z", "a", "Property10", "Property9"}) d.emplace(key, Value(true));
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"Property10", "Property9", "a", "b", "m", "z"}));

  EXPECT_FALSE(d.emplace("m", Value(false)).second) << "emplace keeps what is there";
  EXPECT_TRUE(Bool(Get(d, "m")));
  d.insert_or_assign("m", Value(false));
  EXPECT_FALSE(Bool(Get(d, "m")));
  d["new"] = Value(int64_t{5});
  EXPECT_EQ(Int(Get(d, "new")), 5);
  EXPECT_EQ(d.erase("a"), 1u);
  EXPECT_EQ(d.erase("a"), 0u);
  EXPECT_FALSE(d.contains("a"));
  // The six original keys, plus new, less a.
  EXPECT_EQ(d.size(), 6u);
  EXPECT_THROW(d.at("missing"), std::out_of_range);
}

TEST(DictionaryTest, FromUnsortedSortsAndLetsTheLastRepeatWin) {
  std::vector<Dictionary::value_type> entries;
  entries.emplace_back("b", Value(int64_t{1}));
  entries.emplace_back("a", Value(int64_t{2}));
  entries.emplace_back("b", Value(int64_t{3}));
  entries.emplace_back("c", Value(int64_t{4}));
  entries.emplace_back("b", Value(int64_t{5}));
  Dictionary d = Dictionary::FromUnsorted(std::move(entries));
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Int(Get(d, "b")), 5);
  // Equality ignores initializer order, since construction sorts the entries.
  EXPECT_EQ(d, (Dictionary{{"c", Value(int64_t{4})}, {"a", Value(int64_t{2})}, {"b", Value(int64_t{5})}}));
}

}  // namespace
}  // namespace plistx
