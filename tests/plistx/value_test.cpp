/*
 * Checks the free accessors on Value: Int, Bool, String, Path, Dict and Get. They accept a Value
 * or a pointer, including null, and fall back to 0, false, nullopt or nullptr instead of failing
 * on another kind. Int reads every integer width and reals, truncating toward zero, saturating and
 * mapping NaN to 0. String accepts strings, and data that reads as text. Path walks through
 * dictionaries only.
 */
#include "plistx/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plistx {
namespace {

// Wraps bytes as Data for String's data cases.
Value bytes(std::initializer_list<uint8_t> b) { return Value(Data(b)); }

TEST(IntTest, ReadsEveryNumberKind) {
  struct Case {
    const char* name;
    Value value;
    int64_t want;
  };
  // The unsigned maximum wraps to -1 by its bit pattern, 1e300 saturates at the int64 maximum, and
  // bool and string are not converted.
  const Case cases[] = {
      {"int8", Value(int8_t{-5}), -5},
      {"uint8", Value(uint8_t{200}), 200},
      {"uint32", Value(uint32_t{4000000000u}), 4000000000},
      {"int64 min", Value(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min()},
      {"uint64 max wraps", Value(std::numeric_limits<uint64_t>::max()), -1},
      {"real truncates", Value(3.9), 3},
      {"negative real truncates toward zero", Value(-3.9), -3},
      {"float", Value(2.5f), 2},
      {"huge real saturates", Value(1e300), std::numeric_limits<int64_t>::max()},
      {"NaN", Value(std::nan("")), 0},
      {"bool", Value(true), 0},
      {"string", Value("12"), 0},
      {"none", Value(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Int(c.value), c.want) << c.name;
  EXPECT_EQ(Int(nullptr), 0);
}

TEST(BoolTest, TrueOnlyForBooleanTrue) {
  EXPECT_TRUE(Bool(Value(true)));
  EXPECT_FALSE(Bool(Value(false)));
  EXPECT_FALSE(Bool(Value(int64_t{1})));
  EXPECT_FALSE(Bool(Value("true")));
  EXPECT_FALSE(Bool(nullptr));
}

TEST(StringTest, TextRules) {
  struct Case {
    const char* name;
    Value value;
    std::optional<std::string> want;
  };
  // Data counts as text only if, once trailing zeros are cut, it is valid UTF-8 with no control
  // character other than tab; a string Value passes even with a line feed.
  const Case cases[] = {
      {"string", Value("héllo\n"), "héllo\n"},
      {"trailing zeros cut", bytes({'a', 'b', 'c', 0, 0}), "abc"},
      {"control character", bytes({7}), std::nullopt},
      {"line feed is control", bytes({'a', '\n'}), std::nullopt},
      {"tab allowed", bytes({'a', '\t', 'b'}), "a\tb"},
      {"inner zero", bytes({'a', 0, 'b'}), std::nullopt},
      {"empty data", bytes({}), ""},
      {"zeros only", bytes({0, 0, 0}), ""},
      {"UTF-8", bytes({0xC3, 0xA9}), "é"},
      {"truncated UTF-8", bytes({'a', 0xC3}), std::nullopt},
      {"overlong UTF-8", bytes({0xC0, 0xAF}), std::nullopt},
      {"surrogate in UTF-8", bytes({0xED, 0xA0, 0x80}), std::nullopt},
      {"integer", Value(int64_t{7}), std::nullopt},
      {"none", Value(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.value), c.want) << c.name;
  EXPECT_EQ(String(nullptr), std::nullopt);
}

TEST(PathTest, FollowsDictionariesOnly) {
  Dictionary inner{{"Leaf", Value(int64_t{42})}, {"List", Value(Array{Value(Dictionary{{"X", Value(1.0)}})})}};
  Value root(Dictionary{{"Inner", Value(inner)}, {"Text", Value("t")}});

  EXPECT_EQ(Int(Path(root, {"Inner", "Leaf"})), 42);
  // An empty path returns the root itself.
  EXPECT_EQ(Path(root, {}), &root);
  EXPECT_EQ(Path(root, {"Inner", "Missing"}), nullptr);
  EXPECT_EQ(Path(root, {"Text", "Leaf"}), nullptr) << "a string is not walked into";
  EXPECT_EQ(Path(root, {"Inner", "List", "X"}), nullptr) << "an array is not walked into";
  EXPECT_EQ(Path(Value("x"), {"a"}), nullptr);

  const Dictionary& dict = *Dict(root);
  EXPECT_EQ(Int(Path(dict, {"Inner", "Leaf"})), 42);
  EXPECT_EQ(Path(dict, {"Text", "Leaf"}), nullptr);
  // From a Dictionary, an empty path gives nullptr, as there is no Value to point at.
  EXPECT_EQ(Path(dict, {}), nullptr);
}

TEST(DictTest, OnlyDictionaries) {
  Value dict(Dictionary{{"a", Value(true)}});
  // Dict returns the same pointer that AsDict gives.
  EXPECT_EQ(Dict(dict), dict.AsDict());
  EXPECT_EQ(Dict(Value(Array{})), nullptr);
  EXPECT_EQ(Dict(nullptr), nullptr);
  EXPECT_TRUE(Bool(Get(*Dict(dict), "a")));
  EXPECT_EQ(Get(*Dict(dict), "b"), nullptr);
}

}  // namespace
}  // namespace plistx
