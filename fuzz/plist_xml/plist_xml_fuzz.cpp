// Feeds arbitrary bytes to the XML property-list reader. Whatever it accepts
// must write back as XML that reads to a value writing the very same text,
// and must survive a trip through the binary format unchanged when its text
// is UTF-8.
#include <cstdio>
#include <cstdlib>

#include "plistx/codec.h"
#include "plistx/utf.h"
#include "plistx/xml_reader.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool validUTF8(std::string_view s) {
  while (!s.empty()) {
    char32_t cp;
    size_t n = plistx::DecodeUTF8(s, cp);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = plistx::DecodeXML({data, size});
  if (!value.ok()) return 0;
  auto xml = plistx::EncodeXML(*value);
  check(xml.ok(), "a decoded value does not encode as XML");
  auto again = plistx::DecodeXML(bytesOf(*xml));
  check(again.ok(), "written XML does not read back");
  check(plistx::EncodeXML(*again).value() == *xml, "XML round trip changed the list");
  auto binary = plistx::EncodeBinary(*value);
  check(binary.ok(), "a decoded value does not encode as binary");
  auto fromBinary = plistx::DecodeValue(*binary);
  check(fromBinary.ok(), "binary form does not read back");
  // Binary strings are UTF-16 or ASCII, so text that was not UTF-8 to begin
  // with cannot come back unchanged.
  if (validUTF8(*xml)) {
    check(plistx::EncodeXML(*fromBinary).value() == *xml, "binary round trip changed the list");
  }
  return 0;
}
