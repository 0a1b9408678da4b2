// Subscriber identifiers and other accounts' names leave the record before
// anything else sees it; everything else stays as read.
#include <gtest/gtest.h>

#include "inspect/collect/raw_data.h"
#include "inspect/collect/scrub.h"

namespace inspect {
namespace {

using plistx::Array;
using plistx::Dictionary;
using plistx::Value;

// Subscriber keys are removed inside nested dictionaries and arrays alike, while the phone's own
// IMEIs stay.
TEST(Scrub, SubscriberKeysGoAtAnyDepthIdentifiersOfThePhoneStay) {
  RawData raw;
  raw.Root = {
      {"PhoneNumber", "+1 (415) 555-0147"},
      {"PhoneNumber2", "+1 (415) 555-0148"},
      {"InternationalMobileEquipmentIdentity", "356209665428709"},
      {"InternationalMobileEquipmentIdentity2", "356209665428717"},
      {"CarrierBundleInfoArray",
       Array{Value(Dictionary{{"IMSI2", "310260417385526"}, {"CFBundleIdentifier", "com.apple.T-Mobile_US"}})}},
      {"SIMInfo", Dictionary{{"IMSI2", "310260417385526"}, {"ICCID", "8901"}, {"SIMStatus", "Ready"}}},
      // Only whole keys with trailing digits count.
      {"PhoneNumberPrefix", "keep"},
      {"MyIMSI", "keep"},
  };
  // Domains are scrubbed the same way as the root.
  raw.Domains["com.apple.mobile.internal"] = {{"IntegratedCircuitCardIdentity", "8901"}, {"Other", 1}};
  // Gestalt is optional, and when present it is scrubbed too.
  raw.Gestalt = Dictionary{{"InternationalMobileSubscriberIdentity", "3102"}, {"SerialNumber", "F17X8FUXKPGD"}};
  // The battery registry is left alone, even under a subscriber key name.
  raw.BatteryReg = Dictionary{{"PhoneNumber", "not scrubbed: not a subscriber table"}};

  raw.scrub();

  // Only dictionaries lose entries: the array keeps its element, and that element loses just its
  // IMSI2.
  const Dictionary wantRoot = {
      {"InternationalMobileEquipmentIdentity", "356209665428709"},
      {"InternationalMobileEquipmentIdentity2", "356209665428717"},
      {"CarrierBundleInfoArray", Array{Value(Dictionary{{"CFBundleIdentifier", "com.apple.T-Mobile_US"}})}},
      {"SIMInfo", Dictionary{{"SIMStatus", "Ready"}}},
      {"PhoneNumberPrefix", "keep"},
      {"MyIMSI", "keep"},
  };
  EXPECT_EQ(raw.Root, wantRoot);
  EXPECT_EQ(raw.Domains["com.apple.mobile.internal"], (Dictionary{{"Other", 1}}));
  EXPECT_EQ(*raw.Gestalt, (Dictionary{{"SerialNumber", "F17X8FUXKPGD"}}));
  EXPECT_TRUE(raw.BatteryReg->contains("PhoneNumber"));
}

// In the sync domain, each entry of an AccountNames or Sources list other than "iCloud" becomes
// "(other)". List length and positions are kept.
TEST(Scrub, OtherAccountNamesBecomeOtherInPlace) {
  RawData raw;
  raw.Domains["com.apple.mobile.data_sync"] = {
      {"Contacts", Dictionary{{"AccountNames", Array{Value("Gmail"), Value("iCloud"), Value("Exchange")}},
                              {"Sources", Array{Value("iCloud"), Value(int64_t{7})}}}},
      {"Notes", Dictionary{{"AccountNames", "not a list stays"}}},
      {"Version", int64_t{2}},
  };
  // Only the sync domain is about accounts.
  raw.Domains["com.apple.international"] = {{"AccountNames", Array{Value("Gmail")}}};

  raw.scrub();

  const Dictionary& sync = raw.Domains["com.apple.mobile.data_sync"];
  EXPECT_EQ(*plistx::Path(sync, {"Contacts", "AccountNames"}),
            Value(Array{Value("(other)"), Value("iCloud"), Value("(other)")}));
  // An element that is not a string also becomes "(other)".
  EXPECT_EQ(*plistx::Path(sync, {"Contacts", "Sources"}), Value(Array{Value("iCloud"), Value("(other)")}));
  // A value that is not a list is left as is.
  EXPECT_EQ(*plistx::Path(sync, {"Notes", "AccountNames"}), Value("not a list stays"));
  EXPECT_EQ(*plistx::Get(sync, "Version"), Value(int64_t{2}));
  // The same key in another domain is not changed.
  EXPECT_EQ(*plistx::Get(raw.Domains["com.apple.international"], "AccountNames"), Value(Array{Value("Gmail")}));
}

}  // namespace
}  // namespace inspect
