/*
 * Picks a reader by prefix: input starting with "bplist" goes to the binary reader, anything else
 * to the XML reader; Decode adds the "decode plist" context and accepts only a dictionary root.
 */
#include "plistx/codec.h"

#include <cstring>

#include "plistx/binary_format.h"
#include "plistx/binary_reader.h"
#include "plistx/xml_reader.h"

namespace plistx {

base::Result<Value> DecodeValue(std::span<const uint8_t> bytes) {
  constexpr std::string_view kBinary = "bplist";
  // Input shorter than six bytes, including empty input, falls through to the XML reader.
  if (bytes.size() >= kBinary.size() && std::memcmp(bytes.data(), kBinary.data(), kBinary.size()) == 0) {
    return DecodeBinary(bytes);
  }
  return DecodeXML(bytes);
}

base::Result<Dictionary> Decode(std::span<const uint8_t> bytes) {
  base::Result<Value> value = DecodeValue(bytes);
  if (!value.ok()) return base::Wrap(value.error(), "decode plist");
  Dictionary* dict = value->AsDict();
  if (!dict) return base::Error("plist root is not a dictionary");
  return std::move(*dict);
}

}  // namespace plistx
