#include <gtest/gtest.h>

#include "syscfg/syscfg.h"

namespace syscfg {
namespace {

TEST(TextTest, PrintableAsciiWithoutTrailingZeros) {
  struct Case {
    std::string bytes;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {std::string("J/A\0\0\0", 6), "J/A"},
      {"MWLT2", "MWLT2"},
      {" ~", " ~"},                                // both ends of the printable range
      {"", std::nullopt},                          // nothing at all
      {std::string("\0\0\0\0", 4), std::nullopt},  // only padding
      {std::string("AB\0CD", 5), std::nullopt},    // a zero that is not trailing
      {"AB\x1f", std::nullopt},                    // a control byte
      {std::string("AB\x7f\0", 4), std::nullopt},  // DEL before the padding
      {"\x8c\x86\x1e\x4a\x02\xb7", std::nullopt},  // a raw MAC address
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Text(bytes), c.text) << "bytes of size " << c.bytes.size();
  }
}

}  // namespace
}  // namespace syscfg
