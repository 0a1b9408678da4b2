/*
 * Checks the binary property-list reader. decodeOne wraps a single object's bytes in a list built
 * by testing::Build and decodes it, and the tests compare the decoded Values for integer widths,
 * strings, data, shared objects and UIDs. A table of hostile inputs, each paired with a fragment
 * of the expected error text, drives DecodeValue through cycles, bad offsets, lying trailers, deep
 * nesting and exponential sharing. The last tests use sharedBy to make one array reference one
 * object many times. They check that DecodeBinary charges the expanded size against
 * kMaxDecodedBytes, or against a caller's own budget, before allocating.
 */
#include <gtest/gtest.h>

#include <limits>

#include "bplist_builder.h"
#include "plistx/binary_reader.h"
#include "plistx/codec.h"
#include "plistx/limits.h"

namespace plistx {
namespace {

using testing::Ascii;
using testing::Build;
using testing::Bytes;
using testing::RawList;

// Object 0 is the top object by default, so the decoded root is exactly the given object; the
// result is unwrapped without checking ok(), so this helper suits only inputs expected to decode.
Value decodeOne(Bytes object) { return DecodeValue(Build({.objects = {std::move(object)}})).value(); }

// With an 0x1n marker, 2^n big-endian bytes follow; 1, 2 and 4 bytes come back as unsigned kinds
// of that width, while 8 bytes come back as int64_t, so eight 0xFF bytes read as -1.
TEST(BinaryReadTest, IntegerWidthsKeepTheirKind) {
  EXPECT_EQ(decodeOne({0x10, 0xFF}), Value(uint8_t{255}));
  EXPECT_EQ(decodeOne({0x11, 0x01, 0x02}), Value(uint16_t{0x0102}));
  EXPECT_EQ(decodeOne({0x12, 0xFF, 0xFF, 0xFF, 0xFF}), Value(uint32_t{0xFFFFFFFF}));
  EXPECT_EQ(decodeOne({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), Value(int64_t{-1}));
  // A 16-byte integer whose high eight bytes are zero decodes as the unsigned maximum, which the
  // 8-byte form would turn into -1.
  Bytes big = {0x14};
  testing::appendBE(big, 0, 8);
  testing::appendBE(big, std::numeric_limits<uint64_t>::max(), 8);
  EXPECT_EQ(decodeOne(big), Value(std::numeric_limits<uint64_t>::max()));
  // With the high half all ones, the same 16-byte form reads the low half as a negative int64_t.
  Bytes negative = {0x14};
  testing::appendBE(negative, ~uint64_t{0}, 8);
  testing::appendBE(negative, static_cast<uint64_t>(int64_t{-2}), 8);
  EXPECT_EQ(decodeOne(negative), Value(int64_t{-2}));
}

TEST(BinaryReadTest, StringsAndLongCounts) {
  // A 0x6n marker holds n big-endian UTF-16 code units, here 'h' and U+00E9, which come out as
  // UTF-8.
  EXPECT_EQ(decodeOne({0x62, 0x00, 'h', 0x00, 0xE9}), Value("hé"));
  EXPECT_EQ(decodeOne({0x62, 0xD8, 0x3D, 0xDE, 0x00}), Value("\U0001F600")) << "surrogate pair";
  EXPECT_EQ(decodeOne({0x61, 0xD8, 0x3D}), Value("\uFFFD")) << "unpaired surrogate";
  // Bytes of an 0x5n string are taken as Latin-1, so 0xE9 becomes the two-byte UTF-8 form of é.
  EXPECT_EQ(decodeOne({0x52, 'a', 0xE9}), Value("aé")) << "Latin-1 in an ASCII string";
  // A low nibble of F means the length follows as an integer object: 0x10 then 20 gives 20 bytes
  // of data.
  Bytes data = {0x4F, 0x10, 20};
  data.insert(data.end(), 20, 0xAB);
  EXPECT_EQ(decodeOne(data), Value(Data(20, 0xAB)));
}

TEST(BinaryReadTest, SharedObjectsAndUIDs) {
  // Two dictionaries share the key and value objects, as writers do.
  Bytes list = Build({.objects = {{0xA2, 1, 1}, {0xD1, 2, 3}, Ascii("Key"), {0x09}}});
  // Object 0 is an array referencing object 1 twice, and object 1 maps key ref 2 to value ref 3,
  // so both elements decode to equal dictionaries.
  Value shared(Dictionary{{"Key", Value(true)}});
  EXPECT_EQ(DecodeValue(list).value(), Value(Array{shared, shared}));
  // A one-byte UID decodes as a one-entry dictionary under CF$UID holding the number as uint64_t.
  EXPECT_EQ(decodeOne({0x80, 0x07}), Value(Dictionary{{"CF$UID", Value(uint64_t{7})}}));
}

// One malformed list for HostileInputsFail; name labels the failure in the test output.
struct Hostile {
  const char* name;
  Bytes input;
  const char* error;  // a part of the expected error text
};

// Chains depth arrays, each holding only the next object and ending in true. Two-byte offsets and
// references, written high byte first, let the chain pass 255 objects, so nested(600) has 601
// objects.
Bytes nested(int depth) {
  RawList list{.offsetSize = 2, .refSize = 2};
  for (int i = 0; i < depth; ++i) list.objects.push_back({0xA1, static_cast<uint8_t>((i + 1) >> 8), static_cast<uint8_t>(i + 1)});
  list.objects.push_back({0x09});
  return Build(list);
}

// Each level is an array holding the next level twice: 2^40 leaves from a
// few hundred bytes.
Bytes doubling(int levels) {
  RawList list;
  // References stay one byte wide, so levels must stay below 255.
  for (int i = 0; i < levels; ++i) list.objects.push_back({0xA2, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)});
  list.objects.push_back({0x09});
  return Build(list);
}

std::vector<Hostile> hostileCases() {
  // An array whose extended count is an 8-byte integer near the signed maximum, so its references
  // would run far past the end of the list.
  Bytes hugeCount = {0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Data with a 4-byte length near 2^31 and no bytes behind it.
  Bytes bigData = {0x4F, 0x12, 0x7F, 0xFF, 0xFF, 0xFF};
  // A 16-byte integer whose high half is 1, neither zero nor all ones, so it fits no 64-bit kind.
  Bytes wideInt = {0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // Offsets are overridden by object index: 0xF0 lies past the table, and 2 lies inside the 8-byte
  // header. Nested(600) crosses the nesting cap, which lies somewhere between 511 and 600 levels.
  return {
      {"self cycle", Build({.objects = {{0xA1, 0}}}), "cycle"},
      {"cycle through a dictionary", Build({.objects = {{0xA1, 1}, {0xD1, 2, 0}, Ascii("k")}}), "cycle"},
      {"offset beyond the objects", Build({.objects = {{0xA1, 1}, {0x09}}, .offsets = {{1, 0xF0}}}), "out of range"},
      {"offset into the magic", Build({.objects = {{0xA1, 1}, {0x09}}, .offsets = {{1, 2}}}), "out of range"},
      {"reference beyond the count", Build({.objects = {{0xA1, 5}, {0x09}}}), "out of range"},
      {"huge object count", Build({.objects = {{0x09}}, .numObjects = uint64_t{1} << 62}), "object count"},
      {"table offset beyond the end", Build({.objects = {{0x09}}, .tableOffset = 1 << 20}), "offset table"},
      {"top object out of range", Build({.objects = {{0x09}}, .top = 3}), "top object"},
      {"huge array count", Build({.objects = {hugeCount}}), "past its end"},
      {"huge data length", Build({.objects = {bigData}}), "past its end"},
      {"deep nesting", nested(600), "nesting"},
      {"exponential sharing", doubling(40), "expands"},
      {"non-string key", Build({.objects = {{0xD1, 1, 1}, {0x09}}}), "key is not a string"},
      {"16-byte integer too wide", Build({.objects = {wideInt}}), "does not fit"},
      {"null object", Build({.objects = {{0x00}}}), "unsupported"},
      {"truncated", Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x09}, "too short"},
      {"other version", Bytes{'b', 'p', 'l', 'i', 's', 't', '1', '5'}, "bplist00"},
  };
}

// Each case must fail with the fragment in its message, so a case refused for some other reason
// still fails the test.
TEST(BinaryReadTest, HostileInputsFail) {
  for (const Hostile& c : hostileCases()) {
    auto result = DecodeValue(c.input);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().Text().find(c.error), std::string::npos) << c.name << ": " << result.error().Text();
  }
}

// Together with nested(600) failing, this brackets the nesting cap.
TEST(BinaryReadTest, NestingJustBelowTheCapDecodes) { EXPECT_TRUE(DecodeValue(nested(511)).ok()); }

// One array of count references to one object.
Bytes sharedBy(uint64_t count, Bytes object) {
  // The 0xAF marker takes its count from a following 8-byte integer (0x13), and each one-byte
  // reference of 1 points at the shared object.
  Bytes array = {0xAF, 0x13};
  testing::appendBE(array, count, 8);
  array.insert(array.end(), count, 1);
  return Build({.objects = {std::move(array), std::move(object)}});
}

TEST(BinaryReadTest, AbsoluteBudgetChargesContainersBeforeAllocating) {
  // 7 MB of references, well within 128 times their size, would take more
  // than kMaxDecodedBytes of array slots: refused before the array exists.
  const uint64_t count = kMaxDecodedBytes / sizeof(Value) + 1;
  auto result = DecodeBinary(sharedBy(count, {0x09}));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().Text().find("expands"), std::string::npos) << result.error().Text();
}

TEST(BinaryReadTest, OwnBudgetBoundsSharedData) {
  // Data of 0x03E8 (1000) bytes, with the length given as a two-byte integer.
  Bytes blob = {0x4F, 0x11, 0x03, 0xE8};
  blob.insert(blob.end(), 1000, 0xAB);
  const Bytes list = sharedBy(10, blob);
  EXPECT_FALSE(DecodeBinary(list, 5000).ok()) << "ten copies of 1000 bytes exceed 5000";
  // At 20000, the budget covers the ten 1000-byte copies and still leaves room for the array
  // itself.
  auto decoded = DecodeBinary(list, 20000);
  ASSERT_TRUE(decoded.ok()) << decoded.error().Text();
  EXPECT_EQ(decoded->AsArray()->size(), 10u);
}

}  // namespace
}  // namespace plistx
