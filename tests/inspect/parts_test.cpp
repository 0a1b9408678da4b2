// Replaced parts: part serials, the factory record, part dates, the Face ID
// and Touch ID self tests, and the section of current part serials.
#include <gtest/gtest.h>

#include <chrono>

#include "inspect/checks/analysis.h"
#include "inspect/checks/parts.h"
#include "services/errors.h"

namespace inspect {
namespace {

using namespace std::chrono;
using S = Status;

// Every analysis in these tests is built at this fixed moment, so verdicts and texts that depend
// on the date do not change with the clock of the machine running them.
const Time kNow = sys_days{year{2025} / 3 / 4};
// The Sunday ending week 10 of 2018.
const SerialDate kMade{.Year = 2018, .Week = 10, .Ambiguous = false};

// A plain literal passed here stops at its first NUL, as any string_view from a char pointer does;
// tests that need embedded NULs build a std::string with an explicit length first.
plistx::Data bytes(std::string_view s) { return plistx::Data(s.begin(), s.end()); }
// Same conversion for SysCfg entry values, which the factory record tests feed as raw bytes.
syscfg::Bytes sysBytes(std::string_view s) { return syscfg::Bytes(s.begin(), s.end()); }

// The smallest capture the checks accept: only ProductType is set, so parts, MobileGestalt and
// SysCfg stay at their defaults and each test adds just what it exercises.
RawData phone(std::string productType) {
  RawData raw;
  raw.Root = plistx::Dictionary{{"ProductType", productType}};
  return raw;
}

// An analysis of raw at kNow in English whose device was made in week 10 of
// 2018, as the identity step would have found.
analysis analysed(const RawData& raw, bool dated = true) {
  analysis a = newAnalysis(raw, kNow, "en");
  // With dated false, mfg keeps whatever newAnalysis gave it, which the partDates tests use to
  // show that nothing is dated without a device date.
  if (dated) a.mfg = kMade;
  return a;
}

// Reduces a Check to the three fields most assertions need, so a whole run of checks can be
// compared as one vector.
struct Got {
  std::string title;
  S status;
  std::string value;
};
// Keeps the order in which the analysis appended its checks, so tests pin both the content and the
// order.
std::vector<Got> got(const analysis& a) {
  std::vector<Got> out;
  for (const Check& c : a.r.Checks) out.push_back({c.Title, c.Status, c.Value});
  return out;
}
// Needed for EXPECT_EQ on vectors of Got; every field must match.
bool operator==(const Got& x, const Got& y) { return x.title == y.title && x.status == y.status && x.value == y.value; }
// Lets gtest print a failing Got readably, with the status by name through StatusString instead of
// as a number.
std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "{" << g.title << ", " << StatusString(g.status) << ", " << g.value << "}";
}

// partSerial trims spaces and newlines, drops trailing NULs from data, prints other data as
// lowercase hex, and maps placeholders of X, 0 or F in either case to empty; mixed digits such as
// 0F0F0F0F are kept, and numbers, all-NUL data, missing keys and missing parts give empty.
TEST(PartSerial, TextDataPlaceholdersAndOtherKinds) {
  RawData raw;
  // Padded is 20 bytes: the 17-character serial plus three NULs, built with an explicit length so
  // the NULs reach partSerial.
  raw.Parts["camera"] = plistx::Dictionary{
      {"Text", "  DN8805125WGJ1F7DW \n"},
      {"Padded", bytes(std::string("F0W80311FBKJ1G3HF\0\0\0", 20))},
      {"Binary", plistx::Data{0x01, 0xab, 0x00, 0xff}},
      {"Xs", "XXXXXXXXXXXXXXXXX"},
      {"xs", "xxxx"},
      {"Zeros", "00000000"},
      {"Fs", bytes("FFFFFFFF")},
      {"fs", "ffff"},
      {"Mixed", "0F0F0F0F"},
      {"Number", int64_t{42}},
      {"Blank", bytes(std::string("\0\0\0\0", 4))},
  };
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {
      {"Text", "DN8805125WGJ1F7DW"}, {"Padded", "F0W80311FBKJ1G3HF"}, {"Binary", "01ab00ff"}, {"Xs", ""},
      {"xs", ""},    {"Zeros", ""},  {"Fs", ""},  {"fs", ""},  {"Mixed", "0F0F0F0F"},  {"Number", ""},
      {"Blank", ""}, {"Missing", ""},
  };
  // Each failure names its key; Missing has no entry in the dictionary, so it covers an absent
  // key.
  for (const Case& c : cases) EXPECT_EQ(partSerial(raw, "camera", c.key), c.want) << c.key;
  // No product part was set, so a missing part dictionary yields empty text rather than a failure.
  EXPECT_EQ(partSerial(raw, "product", "Text"), "");
  // The Touch ID texts are read untrimmed.
  EXPECT_EQ(partText(raw, "camera", "Text"), "  DN8805125WGJ1F7DW \n");
}

// Only the text before the first plus is kept, so the second example with two plus signs still
// stops at the first one.
TEST(PartSerial, ScreenSerialsAreCutAtThePlus) {
  EXPECT_EQ(screenSerial("C11748302S8HJ3R1E+A10A1721A1120"), "C11748302S8HJ3R1E");
  EXPECT_EQ(screenSerial("DKH3192112UHJ3R1C+3410212160100131+A020C2300201"), "DKH3192112UHJ3R1C");
  EXPECT_EQ(screenSerial("NOPLUS"), "NOPLUS");
  // An empty prefix and an all-X placeholder prefix both give empty.
  EXPECT_EQ(screenSerial("+123"), "");
  EXPECT_EQ(screenSerial("XXXXXXXX+123"), "");
}

// A record of exactly 20 bytes is decoded: the first four bytes are not printed, and each
// following 4-byte group is reversed, e.g. 3d 2c 1b 0a becomes 0a1b2c3d, giving 32 lowercase hex
// digits.
TEST(PartSerial, FingerprintRecordIsFourByteReversedGroups) {
  syscfg::Bytes entry = {0x00, 0x00, 0x00, 0x01, 0x3d, 0x2c, 0x1b, 0x0a, 0x71, 0x60,
                         0x5f, 0x4e, 0xb5, 0xa4, 0x93, 0x82, 0xf9, 0xe8, 0xd7, 0xc6};
  EXPECT_EQ(fingerprintFactorySerial(entry), "0a1b2c3d4e5f60718293a4b5c6d7e8f9");
  // 19 bytes give nullopt, and so do the 21 bytes after the push_back below, so only the exact
  // length is accepted.
  EXPECT_EQ(fingerprintFactorySerial(syscfg::Bytes(entry.begin(), entry.end() - 1)), std::nullopt);
  entry.push_back(0);
  EXPECT_EQ(fingerprintFactorySerial(entry), std::nullopt);
}

// cameraModule removes a trailing CameraModuleSerialNumString or, failing that, SerialNumString,
// as the projector key shows.
TEST(PartSerial, CameraModulesAndLabels) {
  EXPECT_EQ(cameraModule("BackCameraModuleSerialNumString"), "Back");
  EXPECT_EQ(cameraModule("FrontIRStructuredLightProjectorSerialNumString"), "FrontIRStructuredLightProjector");
  EXPECT_EQ(cameraModule("FrontIRCameraModuleSerialNumString"), "FrontIR");
  EXPECT_EQ(cameraModule("BackSuperWideCameraModuleSerialNumString"), "BackSuperWide");
  // A key with neither suffix is not a camera module.
  EXPECT_EQ(cameraModule("CameraCount"), std::nullopt);
  EXPECT_EQ(cameraLabel("en", "BackTeleCameraModuleSerialNumString", "BackTele"), "Rear telephoto camera");
  // The German label is compared through the locale key partFront, so the test does not depend on
  // the translated wording.
  EXPECT_EQ(cameraLabel("de", "FrontCameraModuleSerialNumString", "Front"), locales::Format("de", "partFront"));
  // When a module has no label of its own, the full key is shown instead.
  EXPECT_EQ(cameraLabel("en", "LidarSerialNumString", "Lidar"), "LidarSerialNumString");
}

// In these cases no product type has both features, and the iPad and the empty type have neither.
TEST(Models, FaceIDAndTouchID) {
  struct Case {
    const char* productType;
    bool face;
    bool touch;
  } cases[] = {
      {"iPhone10,1", false, true}, {"iPhone10,3", true, false}, {"iPhone10,6", true, false},
      {"iPhone11,8", true, false}, {"iPhone12,8", false, true}, {"iPhone14,6", false, true},
      {"iPhone15,4", true, false}, {"iPhone8,4", false, true},  {"iPad13,1", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasFaceID(c.productType), c.face) << c.productType;
    EXPECT_EQ(hasTouchID(c.productType), c.touch) << c.productType;
  }
}

// An iPhone 8 whose factory record names its original parts.
RawData recordedPhone() {
  RawData raw = phone("iPhone10,1");
  // Each entry pairs with one check in EachPartAgainstItsRecord: Batt battery, BCMS rear wide
  // camera, FCMS front camera, LCM# display panel, MtSN cover glass, NSrN fingerprint sensor,
  // which is the same 20-byte layout as the fingerprint test above.
  raw.SysCfg = syscfg::Entries{
      {"Batt", sysBytes("F5D8051B7AHHK7QA1")},
      {"BCMS", sysBytes("DN8805125WGJ1F7DW")},
      {"FCMS", sysBytes("F0W80311FBKJ1G3HF")},
      {"LCM#", sysBytes("C11748302S8HJ3R1E+A10A1721A1120")},
      {"MtSN", sysBytes("C1174830FZ3HJ3R2B+3410212160100131+A010C2100011")},
      {"NSrN", syscfg::Bytes{0, 0, 0, 1, 0x3d, 0x2c, 0x1b, 0x0a, 0x71, 0x60, 0x5f, 0x4e, 0xb5, 0xa4, 0x93, 0x82, 0xf9,
                             0xe8, 0xd7, 0xc6}},
  };
  return raw;
}

// Battery matches and passes; the rear camera differs and warns; the front camera reads as an F
// placeholder and is unknown; the panel matches but is only info; the cover glass differs from
// MtSN and warns; and the fingerprint matches in a different letter case and passes.
TEST(Factory, EachPartAgainstItsRecord) {
  RawData raw = recordedPhone();
  // The front camera value is an all-F placeholder, so partSerial reads it as empty and the check
  // can only be unknown.
  raw.Parts["camera"] = plistx::Dictionary{{"BackCameraModuleSerialNumString", "DNM3147A1B2C3D4E5"},
                                           {"FrontCameraModuleSerialNumString", "FFFFFFFFFFFFFFFFF"}};
  // The copied panel serial differs only after the "+" and in letter case.
  raw.Parts["product"] = plistx::Dictionary{{"raw-panel-serial-number", bytes("c11748302s8hj3r1e+999")},
                                            {"coverglass-serial-number", bytes("DKH3192112UHJ3R1C+34102")}};
  // Uppercase, while the decoded NSrN record is lowercase; the comparison ignores case.
  raw.Parts["touchid"] = plistx::Dictionary{{"SerialNumber", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"}};
  analysis a = analysed(raw);
  // The battery serial comes from the analysed report rather than from raw, so it must be set
  // after analysed and before factory runs.
  a.r.Battery = Battery{.Present = true, .Serial = "F5D8051B7AHHK7QA1"};
  a.factory();

  std::vector<Got> want = {
      {"Battery vs. factory record", S::Pass, "Consistent"},
      {"Rear wide camera vs. factory record", S::Warn, "Inconsistent"},
      {"Front camera vs. factory record", S::Unknown, ""},
      {"Display panel vs. factory record", S::Info, "Consistent"},
      {"Cover glass vs. factory record", S::Warn, "Inconsistent"},
      {"Fingerprint sensor vs. factory record", S::Pass, "Consistent"},
  };
  // ASSERT rather than EXPECT, because the indexed checks below would read past the end if fewer
  // checks were made.
  ASSERT_EQ(got(a), want);
  const std::vector<Check>& c = a.r.Checks;
  EXPECT_EQ(c[1].Short, "Rear wide camera");
  EXPECT_EQ(c[1].Category, "Parts");
  // Reading holds the value and the manufacture date found from the serial; its third field is
  // true for both readings here.
  EXPECT_EQ(c[1].Factory, (Reading{"DN8805125WGJ1F7DW", "2018-01-29", true}));
  // The new part carries a later date than the device, as the detail below spells out.
  EXPECT_EQ(c[1].Read, (Reading{"DNM3147A1B2C3D4E5", "2023-04-09", true}));
  EXPECT_EQ(c[1].Detail,
            "Factory DN8805125WGJ1F7DW (made about 2018-01-29), now DNM3147A1B2C3D4E5 (made about 2023-04-09). This is "
            "not the part fitted at the factory, so it was probably replaced; whether the replacement is genuine "
            "cannot be told from the data");
  EXPECT_EQ(c[2].Detail, "The factory record has F0W80311FBKJ1G3HF (made about 2018-01-15), but the part's current "
                         "serial number was not read");
  EXPECT_EQ(c[3].Factory.Value, "C11748302S8HJ3R1E");
  // Each reading keeps its own letter case; only the comparison ignores it.
  EXPECT_EQ(c[3].Read.Value, "c11748302s8hj3r1e");
  EXPECT_TRUE(c[3].Detail.starts_with("Factory and now c11748302s8hj3r1e. A screen's serial"));
  // The cover glass value is stored already cut at the plus.
  EXPECT_EQ(c[4].Read.Value, "DKH3192112UHJ3R1C");
  // The fingerprint sensor carries no date.
  EXPECT_EQ(c[5].Factory, (Reading{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "", true}));
  // The detail uses the serial as read from the part, not the lowercase decoded record.
  EXPECT_EQ(c[5].Detail, "Factory and now 0A1B2C3D4E5F60718293A4B5C6D7E8F9. Repair tools can write the original "
                         "serial onto a new part, so a match does not prove the part was never replaced");
}

// A record with nothing read from its part gives unknown, as for battery, rear camera and cover
// glass; a record that is absent or unusable leaves its check out, as for the front camera, the
// panel and the fingerprint sensor.
TEST(Factory, AbsentPartsAndRecordsAreUnreadOrSkipped) {
  RawData raw = recordedPhone();
  // Without FCMS and with no camera part, the front camera check is left out entirely.
  raw.SysCfg->erase("FCMS");
  // Sixteen zero bytes leave no panel check, even though the display part below reports a
  // Panel_ID.
  raw.SysCfg->at("LCM#") = syscfg::Bytes(16, 0);  // an entry holding no text
  raw.SysCfg->at("NSrN").pop_back();              // 19 bytes: no fingerprint comparison
  raw.Parts["display"] = plistx::Dictionary{{"Panel_ID", "C11748302S8HJ3R1E+A1"}};
  // a.r.Battery is never set, so the battery check has a record but no reading.
  analysis a = analysed(raw);  // no battery was read at all
  a.factory();
  std::vector<Got> want = {
      {"Battery vs. factory record", S::Unknown, ""},
      {"Rear wide camera vs. factory record", S::Unknown, ""},
      {"Cover glass vs. factory record", S::Unknown, ""},
  };
  EXPECT_EQ(got(a), want);
  // When nothing was read, Read stays at its default value.
  EXPECT_EQ(a.r.Checks[0].Read, Reading{});
  EXPECT_EQ(a.r.Checks[0].Detail, "The factory record has F5D8051B7AHHK7QA1 (made about 2018-01-29), but the part's "
                                  "current serial number was not read");
}

// A phone that does not give its factory record (iPhone 12 and later answer
// with an empty block, iOS 17.4 and later refuse MobileGestalt) is told so as
// info in the report's language; a record that should have come and did
// not is unknown.
TEST(Factory, WhyTheRecordWasNotRead) {
  // Compares the one summary check's status, value and detail together.
  struct Outcome {
    S status;
    std::string value;
    std::string detail;
    bool operator==(const Outcome&) const = default;
  };
  // Returns nullopt when factory adds no check; otherwise exactly one check is expected, the
  // reason the record was not read, because SysCfg is never set in these cases.
  auto outcomeOf = [](const RawData& raw) -> std::optional<Outcome> {
    analysis a = analysed(raw);
    a.factory();
    // An empty list means there was nothing to report, as when MobileGestalt was not asked.
    if (a.r.Checks.empty()) return std::nullopt;
    EXPECT_EQ(a.r.Checks.size(), 1u);
    EXPECT_EQ(a.r.Checks[0].Title, "Factory record of parts");
    EXPECT_EQ(a.r.Checks[0].TitleKey, "checkFactoryRecord");
    return Outcome{a.r.Checks[0].Status, a.r.Checks[0].Value, a.r.Checks[0].Detail};
  };
  const std::string unread =
      "The factory configuration (SysCfg) was not read, so parts cannot be compared with the factory record; check "
      "Settings > General > About > Parts and Service History";
  const std::string model =
      "This model (iPhone 12 and later) does not give its factory record to a computer, so replaced parts can only be "
      "seen by their manufacture dates and in Settings > General > About > Parts and Service History";
  const std::string ios =
      "From iOS 17.4 on, iOS does not give the factory record to a computer, so replaced parts can only be seen by "
      "their manufacture dates and in Settings > General > About > Parts and Service History";
  const std::string notAvailable = "Not available on this device";
  // ErrNotSysCfg wrapped with context is still recognised and turned into a translated cause,
  // while unknown errors are appended after ". " as they stand.
  const base::Error emptyBlock = base::Wrap(syscfg::ErrNotSysCfg, "syscfg");

  // MobileGestalt not asked: nothing to say.
  EXPECT_EQ(outcomeOf(phone("iPhone13,2")), std::nullopt);

  // An iPhone 13 on iOS 17.3: an empty block is what the model gives.
  RawData empty = phone("iPhone14,5");
  // Setting Gestalt marks MobileGestalt as asked; without it and without GestaltErr, factory stays
  // silent, as the first case shows.
  empty.Gestalt = plistx::Dictionary{{"HWModelStr", "D17AP"}};
  empty.SysCfgErr = emptyBlock;
  EXPECT_EQ(outcomeOf(empty), (Outcome{S::Info, notAvailable, model}));
  // For a model whose record is not given to a computer, having no block at all is treated the
  // same as an empty block: info with the model's reason.
  empty.SysCfgErr.reset();  // no block at all in the answer
  EXPECT_EQ(outcomeOf(empty), (Outcome{S::Info, notAvailable, model}));

  // An iPhone 8 has a block: a missing or malformed one is a real failure,
  // its cause in the report's language where it is a known one.
  RawData older = phone("iPhone10,1");
  older.Gestalt = plistx::Dictionary{{"HWModelStr", "D20AP"}};
  // For a model that gives its record, a missing record without any error is unknown, and the
  // detail is the bare unread text.
  EXPECT_EQ(outcomeOf(older), (Outcome{S::Unknown, "", unread}));
  older.SysCfgErr = emptyBlock;
  // The wrapped empty-block error adds its known cause in the report's language.
  EXPECT_EQ(outcomeOf(older), (Outcome{S::Unknown, "", unread + ". The answer holds no factory configuration block"}));
  older.SysCfgErr = base::Error("syscfg: 66 entries do not fit in 100 bytes");
  EXPECT_EQ(outcomeOf(older), (Outcome{S::Unknown, "", unread + ". syscfg: 66 entries do not fit in 100 bytes"}));
  older.SysCfgErr = emptyBlock;
  // Built directly in German; the device date does not matter to this check.
  analysis german = newAnalysis(older, kNow, "de");
  german.factory();
  ASSERT_EQ(german.r.Checks.size(), 1u);
  EXPECT_NE(german.r.Checks[0].Detail.find("Die Antwort enthält keinen Block mit der Werkskonfiguration"),
            std::string::npos)
      << german.r.Checks[0].Detail;

  // iOS 17.4 and later refuse MobileGestalt on every model; another
  // MobileGestalt error stays unknown.
  for (const char* type : {"iPhone11,2", "iPhone15,4"}) {
    // iPhone11,2 gives its record and iPhone15,4 does not, yet a disabled MobileGestalt gives the
    // same iOS reason for both, so this reason comes before the model's.
    RawData refused = phone(type);
    refused.GestaltErr = base::Wrap(services::ErrGestaltDisabled, "mobilegestalt");
    EXPECT_EQ(outcomeOf(refused), (Outcome{S::Info, notAvailable, ios})) << type;
    // Any other MobileGestalt error is unknown even on iPhone15,4, whose model alone would have
    // been info.
    refused.GestaltErr = base::Error("mobilegestalt: connection reset");
    EXPECT_EQ(outcomeOf(refused), (Outcome{S::Unknown, "", unread + ". mobilegestalt: connection reset"})) << type;
  }
}

// Older iPhones, the iPhone12,x types, iPads, the empty type and a type with no numbers all count
// as giving the record, so only the listed later iPhones are excluded.
TEST(Factory, ModelsThatGiveTheirRecord) {
  for (const char* type : {"iPhone8,1", "iPhone10,3", "iPhone12,8", "iPhone12,5", "iPad13,1", "", "iPhoneX"}) {
    EXPECT_TRUE(modelGivesFactoryRecord(type)) << type;
  }
  // iPhone14,6 is excluded here even though Models.FaceIDAndTouchID shows it has Touch ID.
  for (const char* type : {"iPhone13,1", "iPhone14,5", "iPhone14,6", "iPhone17,3", "iPhone18,5"}) {
    EXPECT_FALSE(modelGivesFactoryRecord(type)) << type;
  }
}

// The parts section promises a comparison only where the record was read.
TEST(Factory, PartsNoteFollowsTheRecord) {
  // Only whether SysCfg is set matters to the note, not what it holds.
  RawData raw = phone("iPhone14,5");
  raw.Parts["camera"] = plistx::Dictionary{{"BackCameraModuleSerialNumString", "DN8227318QJ0000TN"}};
  // The battery argument is nullopt and only the section's note is read; the bool also returned is
  // ignored here.
  auto note = [&] { return partsSection("en", raw, std::nullopt, "iPhone14,5").first.Note; };
  EXPECT_EQ(note(), "The serial numbers the parts report now; the factory record was not read from this device, so "
                    "they were not compared with it");
  // An empty entry set counts as a read record, so the note promises a comparison.
  raw.SysCfg = syscfg::Entries{};
  EXPECT_EQ(note(), "The serial numbers the parts report now; an inspection compares them with the factory record "
                    "written when the device was made");
}

// Parts dated after the device warn, and the value counts them: the cover glass made one day after
// the device counts, while the front camera dated to the device's own Sunday does not.
TEST(PartDates, PartsMadeAfterTheDevice) {
  RawData raw = phone("iPhone10,1");
  raw.Parts["camera"] = plistx::Dictionary{
      {"BackCameraModuleSerialNumString", "DNM3147A1B2C3D4E5"},   // 2023-04-09
      {"FrontCameraModuleSerialNumString", "F0W8107A1B2C3D4E5"},  // the device's own Sunday
  };
  // Cut at the plus before dating, and dated one day after the device's Sunday.
  raw.Parts["product"] = plistx::Dictionary{{"coverglass-serial-number", bytes("DKH8111A2UHJ3R1C+34102")}};
  analysis a = analysed(raw);
  a.partDates();
  // Exactly one summary check is made, however many parts are dated.
  ASSERT_EQ(got(a), (std::vector<Got>{{"Parts' manufacture dates", S::Warn, "2 parts made after the device"}}));
  EXPECT_EQ(a.r.Checks[0].Detail,
            "The device was made about 2018-03-11. Cover glass: DKH8111A2UHJ3R1C (made about 2018-03-12), Rear wide "
            "camera: DNM3147A1B2C3D4E5 (made about 2023-04-09). A part fitted at the factory cannot be newer than the "
            "device, so these were fitted later; whether they are genuine cannot be told from the data");
}

// Parts dated before the device pass; the undated front camera serial is skipped and not counted,
// so the count is the rear camera and the panel.
TEST(PartDates, NoNewerPart) {
  RawData raw = phone("iPhone10,1");
  // This text yields no date, so the part is left out of the count.
  raw.Parts["camera"] = plistx::Dictionary{{"BackCameraModuleSerialNumString", "DN8805125WGJ1F7DW"},
                                           {"FrontCameraModuleSerialNumString", "not a dated serial"}};
  raw.Parts["display"] = plistx::Dictionary{{"Panel_ID", "C11748302S8HJ3R1E+A10A1721A1120"}};

  analysis a = analysed(raw);
  a.partDates();
  ASSERT_EQ(got(a), (std::vector<Got>{{"Parts' manufacture dates", S::Pass, "None made after the device"}}));
  EXPECT_EQ(a.r.Checks[0].Detail, "By their serial numbers, 2 parts were made before the device (about 2018-03-11); "
                                  "a part taken from an older device cannot be found this way");

  // The factory record covers the parts; without a device date nothing is dated.
  RawData recorded = raw;
  // An empty SysCfg is enough to stop partDates, since the factory comparison covers the parts
  // then.
  recorded.SysCfg = syscfg::Entries{};
  analysis withRecord = analysed(recorded);
  withRecord.partDates();
  EXPECT_TRUE(withRecord.r.Checks.empty());
  // Without a device date, no check is made even though the parts carry dates.
  analysis undated = analysed(raw, false);
  undated.partDates();
  EXPECT_TRUE(undated.r.Checks.empty());
  // A device date with no dated parts also makes no check.
  RawData none = phone("iPhone10,1");
  analysis nothingDated = analysed(none);
  nothingDated.partDates();
  EXPECT_TRUE(nothingDated.r.Checks.empty());
}

// PearlSelfTestResult may be int64, uint64 or double (3.7 shows as code 3); a boolean FDRValidated
// false warns even with result 0, while the string "false" is not taken as a verdict; and nonzero
// codes are info, printed without grouping.
TEST(FaceID, EachOutcome) {
  struct Case {
    const char* name;
    std::string productType;
    std::optional<plistx::Dictionary> pearl;
    bool failed;
    std::vector<Got> want;
    std::string detail;
  } cases[] = {
      {"factory data check failed",
       "iPhone12,1",
       plistx::Dictionary{{"PearlSelfTestResult", int64_t{0}}, {"FDRValidated", false}},
       false,
       {{"Face ID self test", S::Warn, "Factory data check failed"}},
       "FDRValidated = false: the Face ID module does not match the factory pairing data and may have been replaced or "
       "repaired (read from the field's meaning; no sample confirms it yet)"},
      {"passed",
       "iPhone12,1",
       plistx::Dictionary{{"PearlSelfTestResult", uint64_t{0}}},
       false,
       {{"Face ID self test", S::Pass, "Passed"}},
       "ApplePearlSEPDriver PearlSelfTestResult = 0"},
      {"passed, factory data valid",
       "iPhone10,3",
       plistx::Dictionary{{"PearlSelfTestResult", int64_t{0}}, {"FDRValidated", true}},
       false,
       {{"Face ID self test", S::Pass, "Passed"}},
       "ApplePearlSEPDriver PearlSelfTestResult = 0, FDRValidated = true (matches the factory pairing data)"},
      {"a code is no verdict",
       "iPhone12,1",
       plistx::Dictionary{{"PearlSelfTestResult", 3.7}},
       false,
       {{"Face ID self test", S::Info, "Code 3, test it"}},
       "ApplePearlSEPDriver PearlSelfTestResult = 3 (0 on working units). Apple does not document the code, so it is "
       "no verdict on Face ID; enroll a face in Settings > Face ID & Passcode to test it"},
      {"large code without grouping",
       "iPhone12,1",
       plistx::Dictionary{{"PearlSelfTestResult", int64_t{12345}}, {"FDRValidated", "false"}},
       false,
       {{"Face ID self test", S::Info, "Code 12345, test it"}},
       "ApplePearlSEPDriver PearlSelfTestResult = 12345 (0 on working units). Apple does not document the code, so it "
       "is no verdict on Face ID; enroll a face in Settings > Face ID & Passcode to test it"},
      {"not answered",
       "iPhone15,4",
       std::nullopt,
       false,
       {{"Face ID self test", S::Unknown, ""}},
       "This model has Face ID, but its self test could not be read; enroll a face to test it"},
      {"query failed: unread, not missing",
       "iPhone11,8",
       std::nullopt,
       true,
       {{"Face ID self test", S::Unknown, ""}},
       "This model has Face ID, but its self test could not be read; enroll a face to test it"},
      {"Touch ID model", "iPhone12,8", std::nullopt, false, {}, ""},
      {"unknown model", "iPhone99,1", plistx::Dictionary{{"Other", 1}}, false, {}, ""},
  };
  // Each case starts from a fresh capture, so no part or failure from one case carries into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawData raw = phone(c.productType);
    // Absent pearl data stands for a node that did not answer.
    if (c.pearl) raw.Parts["pearl"] = *c.pearl;
    // A failed query gives the same unknown outcome as a missing answer, not a separate fault.
    if (c.failed) raw.PartsFailed.insert("pearl");
    analysis a = analysed(raw);
    a.faceID();
    EXPECT_EQ(got(a), c.want);
    // The detail is compared only when a check was made; the Touch ID model and the unknown model
    // make none.
    if (!a.r.Checks.empty()) EXPECT_EQ(a.r.Checks[0].Detail, c.detail);
  }
}

// OK after its trailing NULs are dropped passes; another self test text warns and is quoted in the
// value; with no self test, a serial plus factory calibration counts as online; anything less is
// info; a Touch ID model with none of its nodes warns; and failed queries or no parts at all are
// unknown.
TEST(TouchID, EachOutcome) {
  // MesaCalBlobSource FDR is the calibration source that counts as the factory pairing data in
  // these details.
  const plistx::Dictionary fdr{{"MesaCalBlobSource", "FDR"}};
  const plistx::Dictionary sensor{{"SerialNumber", "0a1b2c3d4e5f60718293a4b5c6d7e8f9"}};
  const plistx::Dictionary other{{"Serial Number", "C0718250A1SJHCPAB"}};
  struct Case {
    const char* name;
    std::string productType;
    std::map<std::string, plistx::Dictionary> parts;
    std::set<std::string> failed;
    std::vector<Got> want;
    std::string detail;
  } cases[] = {
      {"self test passed",
       "iPhone9,3",
       {{"mesa", {{"MesaSelfTest", bytes(std::string("OK\0\0", 4))}}}, {"mesadriver", fdr}, {"touchid", sensor}},
       {},
       {{"Touch ID", S::Pass, "Self test passed"}},
       "MesaSelfTest = OK. Calibration from the factory pairing data (MesaCalBlobSource = FDR)"},
      {"self test failed",
       "iPhone9,3",
       {{"mesa", {{"MesaSelfTest", "Fail"}}}, {"mesadriver", {{"MesaCalBlobSource", "Default"}}}},
       {},
       {{"Touch ID", S::Warn, "Self test failed (Fail)"}},
       "MesaSelfTest = Fail (OK on a working unit; no failing sample yet). Common when the Home button or its cable is "
       "damaged or was replaced; enroll a fingerprint to test it. MesaCalBlobSource = Default"},
      {"online",
       "iPhone10,1",
       {{"mesa", {{"compatible", "mesa,s5l8960x"}}}, {"mesadriver", fdr}, {"touchid", sensor}},
       {},
       {{"Touch ID", S::Pass, "Sensor online"}},
       "The sensor is connected and reports its serial number, and its calibration comes from the factory pairing data "
       "(MesaCalBlobSource = FDR), as on units whose self test passed; this iOS version gives no self test result, so "
       "enroll a fingerprint to test it"},
      {"found without serial or calibration",
       "iPhone10,1",
       {{"touchid", {{"SerialNumber", "0000000000"}}}},
       {},
       {{"Touch ID", S::Info, "Sensor found"}},
       "The sensor reports no serial number, Its calibration does not come from the factory pairing data (not "
       "reported). Its state cannot be confirmed; enroll a fingerprint to test it"},
      {"found, calibrated elsewhere",
       "iPhone12,8",
       {{"touchid", sensor}, {"mesadriver", {{"MesaCalBlobSource", "Default"}}}},
       {},
       {{"Touch ID", S::Info, "Sensor found"}},
       "Its calibration does not come from the factory pairing data (Default). Its state cannot be confirmed; enroll a "
       "fingerprint to test it"},
      {"found, sensor query failed",
       "iPhone10,1",
       {{"mesadriver", {{"Other", 1}}}},
       {"touchid"},
       {{"Touch ID", S::Info, "Sensor found"}},
       "The sensor's serial number could not be read, Its calibration does not come from the factory pairing data (not "
       "reported). Its state cannot be confirmed; enroll a fingerprint to test it"},
      {"found, driver query failed",
       "iPhone10,1",
       {{"touchid", sensor}},
       {"mesadriver"},
       {{"Touch ID", S::Info, "Sensor found"}},
       "Its calibration source could not be read. Its state cannot be confirmed; enroll a fingerprint to test it"},
      {"missing",
       "iPhone10,1",
       {{"storage", other}},
       {},
       {{"Touch ID", S::Warn, "No fingerprint sensor found"}},
       "This model has Touch ID, but the system finds no fingerprint sensor: common when the Home button or its cable "
       "is damaged, disconnected or replaced"},
      {"queries failed: unread, not missing",
       "iPhone10,1",
       {{"storage", other}},
       {"mesa", "touchid", "mesadriver"},
       {{"Touch ID", S::Unknown, ""}},
       "This model has Touch ID, but its sensor could not be read; enroll a fingerprint to test it"},
      {"no parts read", "iPhone10,1", {}, {}, {{"Touch ID", S::Unknown, ""}},
       "The parts could not be read; enroll a fingerprint to test it"},
      {"Face ID model", "iPhone10,3", {{"storage", other}}, {}, {}, ""},
  };
  // Every case uses the same steps; only the model, the parts and the failed queries change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawData raw = phone(c.productType);
    // Parts and PartsFailed are replaced wholesale, so a case with an empty map has no parts read
    // at all.
    raw.Parts = c.parts;
    raw.PartsFailed = c.failed;
    analysis a = analysed(raw);
    a.touchID();
    EXPECT_EQ(got(a), c.want);
    if (!a.r.Checks.empty()) EXPECT_EQ(a.r.Checks[0].Detail, c.detail);
  }
}

// The expected fields run cameras first, then cover glass, display panel, the other product
// serials, touch module, fingerprint, storage and battery; placeholder serials and non-serial keys
// such as CameraCount are left out.
TEST(PartsSection, FieldsInOrder) {
  RawData raw;
  // BackTele holds an all-X placeholder and CameraCount is a number, so neither appears in the
  // fields.
  raw.Parts["camera"] = plistx::Dictionary{
      {"FrontIRStructuredLightProjectorSerialNumString", "FRP81234ABCDEFGHI"},
      {"FrontCameraModuleSerialNumString", "F0W80311FBKJ1G3HF"},
      {"BackCameraModuleSerialNumString", "DN8805125WGJ1F7DW"},
      {"FrontIRCameraModuleSerialNumString", "FIR81234ABCDEFGHI"},
      {"BackTeleCameraModuleSerialNumString", "XXXXXXXXXXXXXXXXX"},
      {"CameraCount", int64_t{3}},
  };
  raw.Parts["product"] = plistx::Dictionary{{"coverglass-serial-number", bytes("DKH3192112UHJ3R1C+3410")},
                                            {"ambient-light-sensor-serial-num", bytes("ALS1234")},
                                            {"nova-serial-num", bytes("NOVA99")}};
  raw.Parts["display"] = plistx::Dictionary{{"Panel_ID", "DKH31920X7QHJ3R5A+A20C"}};
  // A value of -1 is shown as the unsigned 64-bit number 18446744073709551615.
  raw.Parts["touch"] = plistx::Dictionary{{"Multitouch ID", int64_t{-1}}};
  raw.Parts["touchid"] = plistx::Dictionary{{"SerialNumber", "0a1b2c3d"}};
  raw.Parts["storage"] = plistx::Dictionary{{"Serial Number", "C0718250A1SJHCPAB"}};

  // The bool reports whether any field was found; the battery serial given here becomes the last
  // field.
  auto [section, any] = partsSection("en", raw, Battery{.Serial = "F5D3412A1KJHK7QAS"}, "iPhone10,3");
  ASSERT_TRUE(any);
  EXPECT_EQ(section.Title, "Part serial numbers (current)");
  EXPECT_FALSE(section.Note.empty());
  std::vector<Field> want = {
      {"Rear wide camera", "DN8805125WGJ1F7DW"},
      {"Front camera", "F0W80311FBKJ1G3HF"},
      {"Face ID infrared camera", "FIR81234ABCDEFGHI"},
      {"Face ID dot projector", "FRP81234ABCDEFGHI"},
      {"Cover glass", "DKH3192112UHJ3R1C"},
      {"Display panel record", "DKH31920X7QHJ3R5A+A20C"},
      {"Ambient light sensor", "ALS1234"},
      {"nova-serial-num", "NOVA99"},
      {"Touch module ID", "18446744073709551615"},
      {"Fingerprint sensor", "0a1b2c3d"},
      {"Storage chip", "C0718250A1SJHCPAB"},
      {"Battery", "F5D3412A1KJHK7QAS"},
  };
  EXPECT_EQ(section.Fields, want);

  // An SE (2nd generation) has no Face ID modules to show; without a battery
  // read there is no battery line.
  auto [se, seAny] = partsSection("en", raw, std::nullopt, "iPhone12,8");
  ASSERT_TRUE(seAny);
  std::vector<Field> seWant = want;
  // Removes the Face ID infrared camera and dot projector fields, dropped by model for iPhone12,8
  // even though raw still holds them; pop_back drops Battery, since no battery was passed.
  seWant.erase(seWant.begin() + 2, seWant.begin() + 4);
  seWant.pop_back();
  EXPECT_EQ(se.Fields, seWant);

  // A default Battery adds no field, so an empty capture gives no fields and false.
  auto [empty, emptyAny] = partsSection("en", RawData{}, Battery{}, "iPhone12,8");
  EXPECT_FALSE(emptyAny);
  EXPECT_TRUE(empty.Fields.empty());
}

}  // namespace
}  // namespace inspect
