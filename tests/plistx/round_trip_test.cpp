/*
 * Encodes Values with EncodeBinary or EncodeXML and decodes them with DecodeValue, which reads
 * either format. everyKind gathers kinds that both formats return unchanged, and the other tests
 * pin where the formats differ: binary keeps unsigned widths and float, XML widens to int64_t and
 * double, and both keep -1 apart from the unsigned maximum. A list large enough to need wide
 * references, and encoders refusing an empty Value and over-deep nesting, are covered too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plistx/codec.h"

namespace plistx {
namespace {

// A value with every kind both formats carry unchanged.
Value everyKind() {
  Array list{Value("ASCII"), Value("Ünïcødé \U0001F600"), Value(""), Value(true), Value(false)};
  Dictionary nested{{"Empty", Value(Dictionary{})}, {"List", Value(list)}};
  // Covers negatives, the unsigned maximum, a fractional real, empty data and dictionary, a
  // 300-character string and characters XML must escape.
  return Value(Dictionary{
      {"Int", Value(int64_t{-123456789012})},
      {"MinusOne", Value(int64_t{-1})},
      {"Max", Value(std::numeric_limits<uint64_t>::max())},
      {"Real", Value(0.1)},
      {"Date", Value(Date{725857445})},
      {"Data", Value(Data{0, 1, 2, 0xFF})},
      {"EmptyData", Value(Data{})},
      {"Long string key that needs a count object", Value(std::string(300, 'x'))},
      {"Nested", Value(nested)},
      {"Escapes", Value("<&>\r\n\t")},
  });
}

// The encode result is unwrapped unchecked, so only encodable values belong here.
base::Result<Value> viaBinary(const Value& v) { return DecodeValue(EncodeBinary(v).value()); }

base::Result<Value> viaXML(const Value& v) {
  std::string xml = EncodeXML(v).value();
  return DecodeValue(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
}

TEST(RoundTripTest, EveryKindThroughBothFormats) {
  EXPECT_EQ(viaBinary(everyKind()).value(), everyKind());
  EXPECT_EQ(viaXML(everyKind()).value(), everyKind());
}

TEST(RoundTripTest, MinusOneAndMaxUnsignedStayApart) {
  const Value minusOne(int64_t{-1});
  const Value maxUnsigned(std::numeric_limits<uint64_t>::max());
  // Both helpers share one signature, so each round trip runs through a function pointer.
  for (auto* trip : {&viaBinary, &viaXML}) {
    Value a = trip(minusOne).value(), b = trip(maxUnsigned).value();
    EXPECT_EQ(a, minusOne);
    EXPECT_EQ(b, maxUnsigned);
    EXPECT_NE(a, b);
  }
}

TEST(RoundTripTest, BinaryKeepsWidths) {
  // Unsigned widths and a float survive binary unchanged.
  Array widths{Value(uint8_t{1}), Value(uint16_t{2}), Value(uint32_t{3}), Value(uint64_t{4}), Value(1.5f)};
  EXPECT_EQ(viaBinary(Value(widths)).value(), Value(widths));
  // Signed integers all travel as 8 bytes.
  EXPECT_EQ(viaBinary(Value(int8_t{-8})).value(), Value(int64_t{-8}));
  EXPECT_EQ(viaBinary(Value(int32_t{-32})).value(), Value(int64_t{-32}));
}

TEST(RoundTripTest, XMLWidensIntegersAndReals) {
  EXPECT_EQ(viaXML(Value(uint16_t{300})).value(), Value(int64_t{300}));
  // 0.5 is exact in float, so the widened double compares equal.
  EXPECT_EQ(viaXML(Value(0.5f)).value(), Value(0.5));
}

TEST(RoundTripTest, LargeBinaryListsUseWideReferencesAndOffsets) {
  Array items;
  // 70000 strings plus the array and dictionary pass 65535 objects, more than two-byte references
  // can address.
  for (int i = 0; i < 70000; ++i) items.emplace_back(Value("item " + std::to_string(i)));
  Value big(Dictionary{{"Items", Value(items)}});
  EXPECT_EQ(viaBinary(big).value(), big);
}

TEST(RoundTripTest, BinaryWriterRefusesWhatItCannotWrite) {
  EXPECT_FALSE(EncodeBinary(Value()).ok());
  Value deep(true);
  // 600 nested arrays exceed the nesting cap of both encoders.
  for (int i = 0; i < 600; ++i) deep = Value(Array{deep});
  EXPECT_FALSE(EncodeBinary(deep).ok());
  EXPECT_FALSE(EncodeXML(deep).ok());
}

}  // namespace
}  // namespace plistx
