// The report frame: capacity names, colours, category statuses, the order
// of issues, verdicts and the device headline.
#include <gtest/gtest.h>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

using S = Status;

// NominalCapacity maps a byte count to a marketed size; these cases probe the edges of its rungs.
TEST(NominalCapacity, LadderEdges) {
  struct Case {
    int64_t bytes;
    const char* want;
  } cases[] = {
      {127'968'497'664, "128 GB"},  {64'000'000'000, "64 GB"},      {64'000'000'001, "128 GB"},
      {256'000'000'001, "512 GB"},  {1'000'204'886'016, "1 TB"},    {2'048'000'000'000, "2 TB"},
      {3'000'000'000'000, "3000 GB"}, {1, "8 GB"},
  };
  // A count exactly at a rung in decimal bytes takes that rung (64,000,000,000 gives 64 GB), and
  // one byte more moves up a rung (128 GB). A single byte still reads as the lowest rung, 8 GB.
  // 3,000,000,000,000 lies beyond 2 TB and falls back to plain gigabytes.
  for (const Case& c : cases) EXPECT_EQ(NominalCapacity(c.bytes), c.want) << c.bytes;
}

TEST(Status, NamesRanksAndUnknownValues) {
  EXPECT_EQ(StatusString(S::Warn), "warn");
  // Out-of-range enum values get the name "unknown" and the label "Unknown" instead of failing.
  EXPECT_EQ(StatusString(static_cast<S>(9)), "unknown");
  EXPECT_EQ(StatusLabel(static_cast<S>(-1), "en"), "Unknown");
  // A regional tag gets the labels of its base language.
  EXPECT_EQ(StatusLabel(S::Warn, "de"), StatusLabel(S::Warn, "de-CH"));
  // Unknown ranks above Info whichever argument holds it.
  EXPECT_EQ(Worse(S::Info, S::Unknown), S::Unknown);
  EXPECT_EQ(Worse(S::Unknown, S::Info), S::Unknown);
  EXPECT_EQ(Worse(S::Unknown, static_cast<S>(7)), S::Unknown);  // equal rank: the held one stays
  // Fail outranks Warn.
  EXPECT_EQ(Worse(S::Warn, S::Fail), S::Fail);
}

// Sets Category to the English text of the key, because the report groups checks by category text,
// not by key.
Check checkIn(const char* categoryKey, S status, const std::string& title = "t") {
  Check c;
  c.Category = locales::Format("en", categoryKey);
  c.Title = title;
  c.Status = status;
  return c;
}

TEST(Report, CategoryStatusesFollowTheFixedOrder) {
  Report r;
  r.Lang = "en";
  // categoryOther is not one of the six fixed categories, so its Fail changes no entry.
  r.Checks = {checkIn("categoryBasic", S::Pass), checkIn("categoryBasic", S::Info),
              checkIn("categorySecurity", S::Warn), checkIn("categoryBasic", S::Unknown),
              checkIn("categoryOther", S::Fail)};
  // Basics becomes Unknown because Unknown outranks Pass and Info. Parts, Identifiers, Cellular
  // and Battery have no checks, so they read Unknown.
  std::vector<CategoryStatus> want = {{"Security", S::Warn}, {"Parts", S::Unknown},   {"Basics", S::Unknown},
                                      {"Identifiers", S::Unknown}, {"Cellular", S::Unknown}, {"Battery", S::Unknown}};
  EXPECT_EQ(r.CategoryStatuses(), want);

  r.Checks = {checkIn("categoryBattery", S::Unknown), checkIn("categoryBattery", S::Warn)};
  // Index 5 is Battery, and Warn outranks the Unknown beside it.
  EXPECT_EQ(r.CategoryStatuses()[5].Status, S::Warn);
}

TEST(Report, IssuesAreFailsThenWarnsInCategoryOrder) {
  Report r;
  r.Lang = "en";
  r.Checks = {checkIn("categoryBasic", S::Warn, "w-basic"),    checkIn("categoryOther", S::Fail, "f-other"),
              checkIn("categoryBasic", S::Fail, "f-basic1"),   checkIn("categorySecurity", S::Fail, "f-sec"),
              checkIn("categoryBasic", S::Fail, "f-basic2"),   checkIn("categorySecurity", S::Warn, "w-sec"),
              checkIn("categoryBattery", S::Pass, "p"),        checkIn("categoryParts", S::Unknown, "u")};
  std::vector<std::string> titles;
  for (const Check& c : r.Issues()) titles.push_back(c.Title);
  // Fails come before warns. Within each group, categories follow the fixed order with Other last,
  // and checks of one category keep their input order (f-basic1 before f-basic2). Pass and Unknown
  // are never issues.
  EXPECT_EQ(titles, (std::vector<std::string>{"f-sec", "f-basic1", "f-basic2", "f-other", "w-sec", "w-basic"}));
}

TEST(Report, Verdicts) {
  struct Case {
    std::vector<S> statuses;
    S want;
    const char* key;
  } cases[] = {
      {{}, S::Pass, "verdictPass"},
      {{S::Pass, S::Info}, S::Pass, "verdictPass"},
      {{S::Pass, S::Info, S::Unknown}, S::Info, "verdictUnknown"},
      {{S::Unknown, S::Warn}, S::Warn, "verdictWarn"},
      {{S::Warn, S::Fail, S::Pass}, S::Fail, "verdictFail"},
  };
  // No checks, or only Pass and Info, give Pass. An Unknown among them lowers the status to Info
  // with the "unknown" text. Any Warn or Fail decides the verdict.
  for (const Case& c : cases) {
    Report r;
    r.Lang = "de";
    for (S s : c.statuses) r.Checks.push_back(checkIn("categoryBasic", s));
    auto [text, status] = r.Verdict();
    EXPECT_EQ(status, c.want);
    EXPECT_EQ(text, locales::Format("de", c.key));
  }
}

// The verdict as a code that does not change with the language.
TEST(Report, VerdictCodes) {
  const std::pair<std::vector<S>, const char*> cases[] = {
      {{}, "clean"},
      {{S::Pass, S::Info}, "clean"},
      {{S::Pass, S::Unknown}, "incomplete"},
      {{S::Unknown, S::Warn}, "attention"},
      {{S::Warn, S::Fail}, "problems"},
  };
  for (const auto& [statuses, code] : cases) {
    for (const char* lang : {"en", "de", "zh-Hans"}) {
      Report r;
      r.Lang = lang;
      for (S s : statuses) r.Checks.push_back(checkIn("categoryBasic", s));
      // The code depends only on the statuses, so all three languages give the same one.
      EXPECT_EQ(r.VerdictCode(), code) << lang;
    }
  }
}

// Each issue says what is wrong, on its own: the title and the finding, or
// the status where the check has no value.
TEST(Report, IssueTexts) {
  Report r;
  r.Lang = "en";
  Check imei = MakeCheck("Identifiers", "IMEI", S::Fail, "357174091836424");
  // A Problem text takes the place of the value in the issue text.
  imei.Problem = "check digit wrong (357174091836424)";
  Check mdm = MakeCheck("Security", "Remote management (MDM)", S::Fail, "In Automated Device Enrollment · Corp");
  Check bare = MakeCheck("Security", "Activation Lock", S::Warn);
  Check fine = MakeCheck("Security", "Jailbreak", S::Pass, "None found");
  r.Checks = {imei, mdm, bare, fine};
  // MDM comes first although IMEI was added first, because Security precedes Identifiers. The
  // passing check gives no text, and the warning without a value falls back to its status label.
  EXPECT_EQ(r.IssueTexts(),
            (std::vector<std::string>{"Remote management (MDM): In Automated Device Enrollment · Corp",
                                      "IMEI: check digit wrong (357174091836424)", "Activation Lock: Warning"}));
  r.Lang = "zh-Hans";
  // In Chinese, title and text are joined by a full-width colon, and the status label is
  // translated.
  EXPECT_EQ(r.IssueTexts().back(), "Activation Lock：警告");
}

// The keys a check keeps beside its texts.
TEST(Check, KeyedCheckFormatsAndKeepsItsKeys) {
  const Check de = KeyedCheck("de", "categoryBattery", "checkCycles", S::Pass, "12");
  EXPECT_EQ(de.Category, "Batterie");
  EXPECT_EQ(de.Title, "Ladezyklen");
  EXPECT_EQ(de.CategoryKey, "categoryBattery");
  EXPECT_EQ(de.TitleKey, "checkCycles");
  EXPECT_EQ(de.Value, "12");
}

TEST(Check, NameAndHeadline) {
  Check c;
  c.Title = "Serial number";
  // With no value the headline is the title alone; otherwise it is the title and value joined by a
  // space.
  EXPECT_EQ(c.Headline(), "Serial number");
  c.Value = "Inconsistent";
  c.Short = "Serial";
  EXPECT_EQ(c.Headline(), "Serial number Inconsistent");
  // Name prefers Short over Title when Short is set.
  EXPECT_EQ(c.Name(), "Serial");
}

TEST(Summary, EmptyRawDataGivesEmptyFields) {
  RawData raw;
  // From empty raw data and a zero time, every summary field stays empty and the result equals a
  // default Summary.
  analysis a = newAnalysis(raw, Time{}, "en");
  a.summary();
  EXPECT_EQ(a.r.Summary, Summary{});
}

// Builds raw data with the given root values; insert_or_assign lets a later duplicate key win.
RawData withRoot(std::initializer_list<std::pair<const char*, plistx::Value>> values) {
  RawData raw;
  for (const auto& [key, value] : values) raw.Root.insert_or_assign(key, value);
  return raw;
}

TEST(Summary, Colours) {
  struct Case {
    const char* device;
    const char* enclosure;
    const char* color;
    const char* hex;
    bool named;
  } cases[] = {
      {"", "#dadcdb", "#dadcdb", "#dadcdb", false},
      {"", "#dadcd", "#dadcd", "", true},  // not a colour in hexadecimal: shown as its own name
      {"1", "", "1", "", false},           // no enclosure colour: no name
  };
  for (const Case& c : cases) {
    RawData raw = withRoot({{"ProductType", "iPhone12,1"}});
    // An empty string in a case means the key is left out of the root.
    if (*c.device) raw.Root.insert_or_assign("DeviceColor", c.device);
    if (*c.enclosure) raw.Root.insert_or_assign("DeviceEnclosureColor", c.enclosure);
    analysis a = newAnalysis(raw, Time{}, "en");
    a.summary();
    EXPECT_EQ(a.r.Summary.Color, c.color);
    EXPECT_EQ(a.r.Summary.ColorHex, c.hex);
    // A name is expected only in the malformed-hex case, where it equals the enclosure text
    // itself. A well-formed hex gives ColorHex but no name.
    EXPECT_EQ(a.r.Summary.ColorName, c.named ? std::string(c.enclosure) : std::string()) << c.enclosure;
  }
}

TEST(Summary, HeadlineFromLockdown) {
  RawData raw = withRoot({{"DeviceName", "Anna’s iPhone"},
                          {"ProductType", " iPhone10,3 "},
                          {"ProductVersion", "16.7.10"},
                          {"BuildVersion", "20H350"},
                          {"ModelNumber", "MQAC2"},
                          {"RegionInfo", "ZZ/A"},
                          {"DeviceEnclosureColor", "1"}});
  raw.Domains["com.apple.disk_usage"].insert_or_assign("TotalDiskCapacity", uint64_t{63'978'496'000});
  analysis a = newAnalysis(raw, Time{}, "en");
  a.summary();
  // Spaces around the product type are trimmed.
  EXPECT_EQ(a.r.Summary.ProductType, "iPhone10,3");
  // Version and build join as "version (build)". The model number is the part number followed by
  // the region code.
  EXPECT_EQ(a.r.Summary.IOS, "16.7.10 (20H350)");
  EXPECT_EQ(a.r.Summary.ModelNumber, "MQAC2ZZ/A");
  EXPECT_EQ(a.r.Summary.Region, "ZZ/A");  // not in the region table: the code itself
  // 63,978,496,000 bytes is below 64,000,000,000, so it takes the 64 GB rung.
  EXPECT_EQ(a.r.Summary.Capacity, "64 GB");
  // On this product type the enclosure value "1" yields the name Space Gray rather than the raw
  // value.
  EXPECT_EQ(a.r.Summary.ColorName, "Space Gray");
}

TEST(Telephony, FromTheFlagElseFromTheIMEI) {
  // An IMEI alone marks the device as having telephony.
  EXPECT_TRUE(newAnalysis(withRoot({{"InternationalMobileEquipmentIdentity", "356789104563216"}}), Time{}, "en")
                  .telephony);
  // An explicit false flag overrides the IMEI.
  EXPECT_FALSE(newAnalysis(withRoot({{"InternationalMobileEquipmentIdentity", "356789104563216"},
                                     {"TelephonyCapability", false}}),
                           Time{}, "en")
                   .telephony);
  // A flag that is not a boolean does not count as true, and with no IMEI there is nothing else to
  // go on.
  EXPECT_FALSE(newAnalysis(withRoot({{"TelephonyCapability", "yes"}}), Time{}, "en").telephony);
}

TEST(View, NumbersAndSysCfgConversions) {
  RawData raw = withRoot({{"Int", int64_t{-5}},
                          {"Big", uint64_t{18'446'744'073'709'551'615u}},
                          {"Real", 41.9},
                          {"NaN", std::numeric_limits<double>::quiet_NaN()},
                          {"Huge", 1e300},
                          {"Text", "12"},
                          {"Flag", true}});
  // The two colour entries differ only in length (16 and 15 bytes), as do the two MACs (6 and 7
  // bytes).
  raw.SysCfg = syscfg::Entries{
      {"CLHS", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
      {"CLCG", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}},
      {"WMac", {0xa4, 0x83, 0xe7, 0x01, 0x02, 0x03}},
      {"BMac", {0, 0, 0, 0, 0, 0, 9}},
  };
  view v(raw);
  EXPECT_EQ(v.num("Int"), -5);
  // The largest uint64 does not fit in int64, so it saturates to the int64 maximum.
  EXPECT_EQ(v.num("Big"), std::numeric_limits<int64_t>::max());
  // Reals are truncated toward zero.
  EXPECT_EQ(v.num("Real"), 41);
  // NaN and values outside the int64 range give no number. So do strings, even numeric ones, and
  // booleans.
  EXPECT_EQ(v.num("NaN"), std::nullopt);
  EXPECT_EQ(v.num("Huge"), std::nullopt);
  EXPECT_EQ(v.num("Text"), std::nullopt);
  EXPECT_EQ(v.num("Flag"), std::nullopt);
  // A domain that was not read gives no number rather than an error.
  EXPECT_EQ(v.domainNum("com.apple.nothing", "Key"), std::nullopt);
  // The 16-byte entry yields "2", the byte at offset 12. The 15-byte entry yields an empty string.
  EXPECT_EQ(v.sysColor("CLHS"), "2");
  EXPECT_EQ(v.sysColor("CLCG"), "");
  // Six bytes print as colon-separated lower-case hex pairs; seven bytes give an empty string.
  EXPECT_EQ(v.sysMAC("WMac"), "a4:83:e7:01:02:03");
  EXPECT_EQ(v.sysMAC("BMac"), "");
  // SaturatingAdd clamps at both ends of int64 instead of wrapping around.
  EXPECT_EQ(SaturatingAdd(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SaturatingAdd(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
}

}  // namespace
}  // namespace inspect
