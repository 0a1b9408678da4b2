// Saved captures: every field of RawData comes back as it was saved, the
// errors with what the checks and error texts test about them, and a file
// that is no capture, or a damaged one, is refused with a clear error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../plistx/bplist_builder.h"

#include "device/device.h"
#include "inspect/checks/analysis.h"
#include "inspect/capture/capture.h"
#include "inspect/collect/error_text.h"
#include "lockdown/errors.h"
#include "plistx/codec.h"
#include "services/afc_packet.h"
#include "services/errors.h"
#include "sim_phone.h"
#include "usbmux/usbmux.h"

namespace inspect {
namespace {

// A new RawData field must be saved and read back too (capture_raw.cpp);
// this fails to build until the capture knows about it.
static_assert(sizeof(RawData) == 952, "RawData changed: save the new field in the capture, then update this size");
// The same for the records RawData holds.
static_assert(sizeof(services::App) == 136, "App changed: save the new field in the capture, then update this size");
static_assert(sizeof(services::Profile) == 104, "Profile changed: save the new field, then update this size");
static_assert(sizeof(services::MCInfo) == 104, "MCInfo changed: save the new field, then update this size");
static_assert(sizeof(services::AnalyticsBattery) == 88, "AnalyticsBattery changed: save the new field, then update");
static_assert(sizeof(services::AnalyticsScan) == 152, "AnalyticsScan changed: save the new field, then update");

using Clock = std::chrono::system_clock;

// The cast turns the nanosecond count into the clock's own duration, so on a clock coarser than
// nanoseconds kTime is already truncated, and the exact comparison after loading compares against
// that truncated value.
const Time kTime = Time(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'740'837'909'123'456'789)));

// Every field set, with texts a device may send: invalid UTF-8, control
// characters, a syscfg tag that is no text.
RawData everyField() {
  // Each optional field is set, and each error field holds a different kind of error, so the round
  // trip checks every saved and restored path.
  RawData raw;
  raw.UDID = "00008110-000A1C2E3C41801E";
  // The Root dictionary holds one value of each plist kind, among them several integer widths,
  // signed and unsigned, so the decoder must keep each one's exact type and not merely its numeric
  // value.
  raw.Root = plistx::Dictionary{{"DeviceName", "Anna\n\x1b[2J iPhone"},
                                {"UniqueChipID", uint64_t{0xFFFFFFFFFFFFFFF0ull}},
                                {"Signed", int64_t{-5}},
                                {"Ratio", 0.25},
                                {"Small", uint8_t{7}},
                                {"Blob", plistx::Data{0, 1, 0xff}},
                                {"When", plistx::Date{7.5}},
                                {"List", plistx::Array{"a", true, plistx::Dictionary{{"k", "v"}}}}};
  raw.Domains["com.apple.disk_usage"] = plistx::Dictionary{{"TotalDiskCapacity", uint64_t{128'000'000'000}}};
  raw.Domains["com.apple.fmip"] = plistx::Dictionary{};
  raw.BatteryReg = plistx::Dictionary{{"CycleCount", uint16_t{312}}};
  raw.PlatformReg = plistx::Dictionary{{"IOPlatformSerialNumber", "F17X8FUXJC67"}};
  raw.Gestalt = plistx::Dictionary{{"ArtworkDeviceProductDescription", "iPhone 13"}};
  raw.GestaltErr = services::ErrGestaltDisabled;
  // The second key is built with an explicit length of 4 because of its embedded NUL byte; built
  // from the literal alone, the string would end at that byte and hold only one character.
  raw.SysCfg = syscfg::Entries{{"SrNm", {'F', '1', 0}}, {std::string("\xff\x00\x80z", 4), {1, 2, 3, 4}}};
  raw.SysCfgErr = base::Wrap(syscfg::ErrNotSysCfg, "parse");
  raw.DiagAll = plistx::Dictionary{{"GasGauge", plistx::Dictionary{{"CycleCount", uint32_t{9}}}}};
  raw.Parts["camera"] = plistx::Dictionary{{"SerialNumber", "DNM1234"}};
  raw.PartsFailed = {"display", "touch"};
  // "A\xc3" ends in a lone UTF-8 lead byte, so the name is not valid UTF-8; the second app leaves
  // its texts empty and its number at zero.
  raw.Apps = {{"com.example.a", "A\xc3", "1.0", "User", 42}, {"com.apple.x", "", "", "System", 0}};
  raw.AppsErr = base::Error::Timeout("read installation_proxy: i/o timeout");
  raw.AFC2 = false;
  // The result code 3 is read back after loading as the Code of a usbmux::ResultError found inside
  // AFC2Err.
  raw.AFC2Err = usbmux::MakeResultError("Connect", 3);
  services::MCInfo mc;
  // The first profile's name holds a right-to-left override character, and the second profile has
  // empty texts and both flags false.
  mc.Profiles = {{"com.corp.mdm", "Corp \u202eMDM", "Corp", true, true}, {"p2", "", "", false, false}};
  mc.Cloud = plistx::Dictionary{{"IsSupervised", true}};
  mc.CloudErr = base::Error::Timeout("GetCloudConfiguration: i/o timeout");
  mc.RawProfiles = plistx::Dictionary{{"Status", "Acknowledged"}};
  raw.MC = mc;
  // The lockdown error code ends in a DEL byte and sits under a Wrap; after loading,
  // lockdown::ErrorCode must still find it, byte for byte.
  raw.MCErr = base::Wrap(lockdown::MakeError("StartService", "InvalidService\x7f"), "open profiles");
  raw.Analytics = services::AnalyticsBattery{"/Analytics/Analytics-2025.ips.ca.synced", kTime - std::chrono::hours(30),
                                             {{"CycleCount", 312}, {"Temperature", -5}}};
  services::AnalyticsScan scan;
  scan.MoveErr = "mover: no ping";
  scan.Listing["/Analytics"] = {"a.ips", std::string("bad\xfe.ips")};
  scan.Total["/Analytics"] = 612;
  scan.Read = {"/Analytics/a.ips"};
  raw.AnalyticsScan = scan;
  raw.AnalyticsErr = base::Wrap(services::ErrNoBatteryRecords, "analytics");
  // The four entries cover a plain StepError, a StepError nested in another, an AFC error under a
  // Wrap, and a step given as a cast number instead of a named value, which must come back as 42.
  raw.Errors = {
      MakeStepError(Step::ReadDomain, "com.apple.fmip", base::Error::Timeout("lockdown GetValue: i/o timeout")),
      MakeStepError(Step::StartDiagnostics, {}, MakeStepError(Step::Reconnect, {}, device::ErrNotTrusted)),
      MakeStepError(Step::ReadApps, {}, base::Wrap(services::MakeAFCError(8), "afc read /x")),
      MakeStepError(static_cast<Step>(42), "t", lockdown::ErrDeviceLocked),
  };
  return raw;
}

// On failure it records a nonfatal test failure and returns an empty vector, so the test keeps
// running and the later comparisons fail visibly instead of crashing.
std::vector<uint8_t> encoded(const RawData& raw, Time t = kTime) {
  auto bytes = EncodeCapture(raw, t);
  EXPECT_TRUE(bytes.ok()) << bytes.error().Text();
  return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// Like encoded(), it reports a failed decode and falls back to a default Capture so that later
// checks can still run.
Capture decoded(const std::vector<uint8_t>& bytes) {
  auto capture = DecodeCapture(bytes);
  EXPECT_TRUE(capture.ok()) << capture.error().Text();
  return capture.ok() ? std::move(*capture) : Capture{};
}

TEST(Capture, EveryFieldComesBackAsSaved) {
  const RawData raw = everyField();
  const std::vector<uint8_t> bytes = encoded(raw);
  const Capture back = decoded(bytes);

  EXPECT_EQ(back.Time, kTime) << "to the nanosecond";
  // Written again, the loaded record gives the very same file.
  EXPECT_EQ(encoded(back.Raw), bytes);

  // Whole-value equality of Root checks that every nested kind came back, not just the keys.
  EXPECT_EQ(back.Raw.Root, raw.Root) << "integer kinds, reals, data and dates keep their form";
  EXPECT_EQ(back.Raw.SysCfg, raw.SysCfg);
  EXPECT_EQ(back.Raw.Apps[0].Name, "A\xc3") << "bytes that are not UTF-8 survive";
  EXPECT_EQ(back.Raw.AnalyticsScan->Listing.at("/Analytics")[1], std::string("bad\xfe.ips"));
  EXPECT_EQ(back.Raw.Analytics->Date, raw.Analytics->Date);
  EXPECT_EQ(back.Raw.Analytics->Values, raw.Analytics->Values);
  EXPECT_EQ(back.Raw.PartsFailed, raw.PartsFailed);
  // An AFC2 of false must stay distinct from an unset optional, because both are false in a
  // boolean test.
  EXPECT_EQ(back.Raw.AFC2, std::optional<bool>(false));
  // The fully set record must count as inspected after loading; the empty record in the next test
  // must not.
  EXPECT_TRUE(back.Raw.inspected());
}

TEST(Capture, ErrorsKeepTheirConditionsStepsAndTexts) {
  const RawData raw = everyField();
  const RawData back = decoded(encoded(raw)).Raw;

  EXPECT_TRUE(back.GestaltErr->SameAs(services::ErrGestaltDisabled)) << "the very sentinel";
  EXPECT_TRUE(base::Is(*back.SysCfgErr, syscfg::ErrNotSysCfg));
  EXPECT_TRUE(base::Is(*back.AnalyticsErr, services::ErrNoBatteryRecords));
  EXPECT_TRUE(base::IsTimeout(*back.AppsErr));
  ASSERT_NE(base::As<usbmux::ResultError>(*back.AFC2Err), nullptr);
  EXPECT_EQ(base::As<usbmux::ResultError>(*back.AFC2Err)->Code, 3);
  EXPECT_EQ(lockdown::ErrorCode(*back.MCErr), "InvalidService\x7f");
  ASSERT_TRUE(back.MC && back.MC->CloudErr);
  EXPECT_TRUE(base::IsTimeout(*back.MC->CloudErr));
  EXPECT_EQ(back.MC->CloudErr->Text(), "GetCloudConfiguration: i/o timeout");

  ASSERT_EQ(back.Errors.size(), raw.Errors.size());
  const StepError* domain = base::As<StepError>(back.Errors[0]);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->step, Step::ReadDomain);
  EXPECT_EQ(domain->Target, "com.apple.fmip");
  EXPECT_TRUE(base::IsTimeout(domain->Err));
  // base::Is has to look through both nested StepErrors to reach ErrNotTrusted at the bottom.
  EXPECT_TRUE(base::Is(back.Errors[1], device::ErrNotTrusted)) << "through two step errors";
  EXPECT_EQ(base::As<services::AFCError>(back.Errors[2])->Code, 8u);
  EXPECT_EQ(static_cast<int>(base::As<StepError>(back.Errors[3])->step), 42);
  for (size_t i = 0; i < raw.Errors.size(); ++i) {
    EXPECT_EQ(back.Errors[i].Text(), raw.Errors[i].Text());
    // The localized texts are compared in three languages, so any cause a translation depends on
    // must be kept in the capture.
    for (const char* lang : {"en", "de", "zh-Hans"}) {
      EXPECT_EQ(ErrorText(lang, back.Errors[i]), ErrorText(lang, raw.Errors[i])) << i << " " << lang;
    }
  }
}

TEST(Capture, EmptyRecordKeepsItsUnsetFieldsUnset) {
  // An unset optional must load as unset, never as an empty dictionary or an empty error, or the
  // analysis would see data that was never read.
  const RawData back = decoded(encoded(RawData{})).Raw;
  EXPECT_FALSE(back.BatteryReg || back.PlatformReg || back.Gestalt || back.GestaltErr || back.SysCfg ||
               back.SysCfgErr || back.DiagAll || back.AppsErr || back.AFC2 || back.AFC2Err || back.MC || back.MCErr ||
               back.Analytics || back.AnalyticsScan || back.AnalyticsErr);
  EXPECT_FALSE(back.inspected());
}

TEST(Capture, AnalysisOfTheLoadedRecordIsTheSame) {
  const RawData raw = everyField();
  const RawData back = decoded(encoded(raw)).Raw;
  for (const char* lang : {"en", "de", "zh-Hans"}) {
    // Both reports use the same kTime and language, so any difference can come only from the
    // loaded record.
    const Report a = Analyze(raw, kTime, lang), b = Analyze(back, kTime, lang);
    EXPECT_EQ(a.Checks, b.Checks) << lang;
    EXPECT_EQ(a.Sections, b.Sections) << lang;
    EXPECT_EQ(a.Raw, b.Raw) << lang;
    EXPECT_EQ(a.Errors, b.Errors) << lang;
  }
}

// An encoding failure yields empty bytes, which the decoder refuses as no capture.
std::vector<uint8_t> plist(plistx::Dictionary d) {
  auto bytes = plistx::EncodeBinary(plistx::Value(std::move(d)));
  return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// The capture of everyField() with one field of its Raw dictionary changed.
std::vector<uint8_t> withRaw(const char* key, plistx::Value value) {
  // This assumes that the good capture decodes and holds a "Raw" dictionary; only the named key is
  // replaced, and the rest is kept so that the error path names that key.
  plistx::Dictionary file = *plistx::Decode(encoded(everyField()));
  (*file["Raw"].AsDict())[key] = std::move(value);
  return plist(std::move(file));
}

TEST(Capture, RefusesWhatIsNoCaptureOrIsDamaged) {
  const std::vector<uint8_t> good = encoded(everyField());
  // The text starts like a capture but is JSON, not a plist, so the decoder refuses it before it
  // reads any key.
  const std::string text = "{\"Format\": \"Tarnwick capture\"}";
  plistx::Dictionary newer = *plistx::Decode(good);
  // A Version above the one this build writes must be reported as newer, and the error text must
  // name the format number 2.
  newer["Version"] = int64_t{2};
  plistx::Dictionary noVersion = *plistx::Decode(good);
  noVersion.erase("Version");
  // Name holds an integer where text is required, so the error path must point at
  // Raw.Apps[0].Name.
  const plistx::Dictionary badApp{{"BundleID", "x"}, {"Name", int64_t{3}}};

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    // The sentinel is held by reference, so each case names a long-lived error object, which is
    // compared with base::Is.
    const base::Error& sentinel;
    std::string text;
  } cases[] = {
      {"empty", {}, ErrNotCapture, "not a Tarnwick capture"},
      {"JSON", {text.begin(), text.end()}, ErrNotCapture, "not a Tarnwick capture"},
      {"other list", plist({{"Format", "Something else"}}), ErrNotCapture, "not a Tarnwick capture"},
      {"truncated", {good.begin(), good.begin() + good.size() / 2}, ErrCaptureDamaged, ""},
      {"newer", plist(newer), ErrCaptureNewer, "the capture was saved by a newer version of Tarnwick (format 2)"},
      {"no version", plist(noVersion), ErrCaptureDamaged, "the capture is damaged or incomplete: Version: not a version"},
      {"bad app", withRaw("Apps", plistx::Array{badApp}), ErrCaptureDamaged,
       "the capture is damaged or incomplete: Raw.Apps[0].Name: not a text"},
      {"bad error", withRaw("Errors", plistx::Array{plistx::Dictionary{{"Text", "x"}, {"Payload", plistx::Dictionary{
                                                                             {"Kind", "step"}, {"Step", int64_t{6}},
                                                                             {"Target", ""}, {"ErrCause", int64_t{0}}}}}}),
       ErrCaptureDamaged, "the capture is damaged or incomplete: Raw.Errors[0].Payload.ErrCause: names no cause"},
      {"no root", withRaw("Root", "x"), ErrCaptureDamaged,
       "the capture is damaged or incomplete: Raw.Root: not a dictionary"},
  };
  for (const auto& c : cases) {
    auto result = DecodeCapture(c.bytes);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(base::Is(result.error(), c.sentinel)) << c.name << ": " << result.error().Text();
    if (!c.text.empty()) {
      EXPECT_EQ(result.error().Text(), c.text) << c.name;
    }
  }

  // Every cut of the file is refused, none crashes.
  for (size_t n = 0; n < good.size(); n += 1 + n / 8) {
    // The step 1 + n/8 tests each of the first cuts one by one and then grows by about an eighth:
    // 0 through 8, then 10, 12, 14, 16, 19 and so on. The loop stops before n reaches good.size(),
    // so the whole file is never tried here.
    EXPECT_FALSE(DecodeCapture(std::span(good.data(), n)).ok()) << n;
  }
}

// A capture whose Raw.Root holds one blob of blobBytes referenced 120
// times: a small file that claims 120 times its size once decoded.
std::vector<uint8_t> blobBomb(uint32_t blobBytes) {
  using plistx::testing::Ascii;
  std::vector<uint8_t> format = {0x5F, 0x10, 16};
  for (char c : std::string("Tarnwick capture")) format.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> refs = {0xAF, 0x10, 120};
  // Each of the 120 entries is index 13, the blob, which is the last object in the list passed to
  // Build.
  refs.insert(refs.end(), 120, 13);
  std::vector<uint8_t> blob = {0x4F, 0x12};
  // The blob's length is written as four big-endian bytes ahead of blobBytes bytes of payload.
  plistx::testing::appendBE(blob, blobBytes, 4);
  blob.insert(blob.end(), blobBytes, 0xAB);
  // Offsets are four bytes wide so that objects placed after a multi-megabyte blob can still be
  // addressed.
  return plistx::testing::Build({.objects = {{0xD4, 1, 2, 3, 4, 5, 6, 7, 8}, Ascii("Format"), Ascii("Version"),
                                             Ascii("Time"), Ascii("Raw"), format, {0x10, 1}, {0x10, 0},
                                             {0xD1, 9, 10}, Ascii("Root"), {0xD1, 11, 12}, Ascii("Blob"), refs, blob},
                                 .offsetSize = 4});
}

// A 32 MiB capture of one blob repeated 120 times once took 27 s and 3.9 GB
// before it was refused. Files above the size limit are refused unread, and
// a bomb within it stops at the capture's decoding budget.
TEST(Capture, BlobBombIsRefusedWithinBoundedMemory) {
  // A 2 MiB blob taken 120 times claims about 240 MiB once decoded, while the file stays near 2
  // MiB.
  const std::vector<uint8_t> bomb = blobBomb(2 * 1024 * 1024);
  // The file must stay under the size limit, so that the refusal comes from the decoding budget
  // and not from the size check.
  ASSERT_LT(bomb.size(), kMaxCaptureBytes);
  auto refused = DecodeCapture(bomb);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(base::Is(refused.error(), ErrCaptureDamaged)) << refused.error().Text();
  EXPECT_NE(refused.error().Text().find("expands far beyond its own size"), std::string::npos);
  // Taken 120 times, a 64-byte blob claims only 7680 bytes, so it may fail for other reasons, but
  // never as a bomb.
  auto small = DecodeCapture(blobBomb(64));  // the same shape, small, is no bomb
  if (!small.ok()) {
    EXPECT_EQ(small.error().Text().find("expands"), std::string::npos) << small.error().Text();
  }

  // Above the limit, a file is no capture, whatever it holds.
  const std::string big = ::testing::TempDir() + "/big.capture";
  // Only 100 bytes are written; resize_file then extends the file to one byte over the limit.
  std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bomb.data()), 100);
  std::filesystem::resize_file(big, kMaxCaptureBytes + 1);
  auto tooBig = LoadCapture(big);
  ASSERT_FALSE(tooBig.ok());
  // The loader refuses by size alone, so the result is ErrNotCapture and not a damage error about
  // the bytes.
  EXPECT_TRUE(base::Is(tooBig.error(), ErrNotCapture)) << tooBig.error().Text();
  std::filesystem::remove(big);
}

TEST(Capture, FilesRoundTripAndFileErrorsAreSaid) {
  const std::string path = ::testing::TempDir() + "/capture-test.tarnwick";
  // On success, SaveCapture returns the digest of the bytes it wrote, which is compared with the
  // digest the loader gives.
  auto saved = SaveCapture(path, everyField(), kTime);
  ASSERT_TRUE(saved.ok());
  auto loaded = LoadCapture(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  // Comparing re-encoded bytes checks every field at once, including those that have no equality
  // of their own.
  EXPECT_EQ(encoded(loaded->Raw), encoded(everyField()));
  // Saving and loading tell the same digest: that of the file's bytes.
  EXPECT_EQ(*saved, CaptureDigest(encoded(everyField())));
  EXPECT_EQ(loaded->Digest, *saved);

  auto missing = LoadCapture(path + ".missing");
  ASSERT_FALSE(missing.ok());
  // The error text is "open", the path and the system's message, with no extra wrapping.
  EXPECT_EQ(missing.error().Text(), "open " + path + ".missing: No such file or directory");
  // /dev/full is a device and not a regular file, so saving is refused with that reason instead of
  // failing partway through a write.
  auto device = SaveCapture("/dev/full", everyField(), kTime);
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.error().Text(), "write /dev/full: not a regular file");
}

// The digest is sha256sum's: 64 lower-case hexadecimal digits; the short
// form its first 32.
TEST(Capture, DigestIsSHA256OfTheBytes) {
  const std::string abc = "abc";
  const std::string digest = CaptureDigest(std::span(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()));
  // These are the SHA-256 digests of "abc" and of empty input, written as lower-case hex.
  EXPECT_EQ(digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(ShortDigest(digest), "ba7816bf8f01cfea414140de5dae2223");
  EXPECT_EQ(CaptureDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Decoding sets Digest from the input bytes, the same value CaptureDigest gives for them.
  EXPECT_EQ(decoded(encoded(everyField())).Digest, CaptureDigest(encoded(everyField())));
}

// Real collections of the shipped phones survive the round trip whole.
class CaptureSimTest : public testing::SimPhoneTest {};

TEST_F(CaptureSimTest, ShippedPhonesRoundTrip) {
  for (const char* name : {"clean-iphone15", "demo-unit", "repaired-iphone8", "wifi-iphone"}) {
    // Each shipped phone is attached as paired, and a zero DeviceID stops that phone's iteration
    // before collection.
    const usbmux::Device dev = AttachPaired(testing::ShippedPhone(name));
    ASSERT_NE(dev.DeviceID, 0) << name;
    auto raw = Collect(Counting(dev));
    ASSERT_TRUE(raw.ok()) << name << ": " << raw.error().Text();
    const std::vector<uint8_t> bytes = encoded(*raw);
    const RawData back = decoded(bytes).Raw;
    // The loaded record must re-encode to identical bytes, so no field of a real collection is
    // lost or changed.
    EXPECT_EQ(encoded(back), bytes) << name;
    const Report a = Analyze(*raw, kTime, "en"), b = Analyze(back, kTime, "en");
    EXPECT_EQ(a.Checks, b.Checks) << name;
    EXPECT_EQ(a.Raw, b.Raw) << name;
  }
}

}  // namespace
}  // namespace inspect
