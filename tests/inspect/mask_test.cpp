// The masked forms of identifiers and the masker that replaces them in a
// text: by their shape, longest first, each occurrence once.
#include <gtest/gtest.h>

#include "inspect/report/mask.h"

namespace inspect {
namespace {

TEST(MaskID, KeepsJustEnoughToTellTwoApart) {
  const struct {
    const char* id;
    const char* masked;
  } cases[] = {
      {"ABCDEFGHIJKL", "ABC***JKL"},
      {"a1:b2:c3:d4:e5:f6", "a1:b2:c3:**:e5:f6"},
      {"AB12", "****"},
      {"ABCDEFG", "ABC***EFG"},
      {"ABCDEF", "******"},
      {"a1:b2:c3:d4:e5", "a1:***:e5"},
      {"ÄÖÜ-SERIAL-ß", "ÄÖÜ***L-ß"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(MaskID(c.id), c.masked) << c.id;
}

TEST(IDMasker, ReplacesEveryOccurrenceOnceLongestFirst) {
  const IDMasker masker({"ABCDEFG", "ABCDEFGHIJKL", "", "a1:b2:c3:d4:e5:f6", "XY12"});
  EXPECT_EQ(masker.Apply("lockdown=ABCDEFGHIJKL, tree=ABCDEFGXX, MAC a1:b2:c3:d4:e5:f6 / XY12XY12"),
            "lockdown=ABC***JKL, tree=ABC***EFGXX, MAC a1:b2:c3:**:e5:f6 / ********");
  // A panel record that begins with the panel's serial is hidden whole.
  const IDMasker panel({"G9P3412AB5C0000TQ", "G9P3412AB5C0000TQ+A51C1311"});
  EXPECT_EQ(panel.Apply("G9P3412AB5C0000TQ+A51C1311"), "G9P***311");
  // The masked text of one identifier is not scanned again for another.
  const IDMasker nested({"ABCDEFGHIJKL", "ABC***JKL0"});
  EXPECT_EQ(nested.Apply("ABCDEFGHIJKL0"), "ABC***JKL0");
  EXPECT_EQ(IDMasker().Apply("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
}

}  // namespace
}  // namespace inspect
