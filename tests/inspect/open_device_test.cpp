// Opening the wanted device: choosing it (in any letter case, or saying
// which are attached), and the pairing loop's pending, locked and refused
// answers and its time limit, against simulated phones.
#include <gtest/gtest.h>

#include "inspect/collect/open_device.h"
#include "lockdown/errors.h"
#include "locales/format.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using testing::ShippedPhone;
using testing::Sub;

// Fixture over the simulated phones that records what the pairing loop says and how often it
// pauses. Each line passed to the say hook is appended to m_said and each pause hook call adds one
// to m_pauses, so a test can check both which prompts were said and how many waits happened. Tests
// that open several phones must reset both between cases.
class OpenDeviceTest : public testing::SimPhoneTest {
 protected:
  // Attaches a phone without pairing it.
  void attach(devicesim::Profile profile) {
    // An ASSERT failing here returns only from this helper, not from the calling test, so later
    // steps of that test still run.
    auto id = m_sim.Attach(std::move(profile));
    ASSERT_TRUE(id.ok()) << id.error().Text();
  }

  // The untrusted phone under another UDID, answering Pair with state for
  // its first times requests.
  devicesim::Profile answering(const std::string& udid, const char* state, int64_t times) {
    // Each copy of the same shipped untrusted profile gets its own UDID, so several can be
    // attached at once and one picked out by UDID.
    devicesim::Profile p = ShippedPhone("untrusted-iphone13");
    Sub(Sub(p.dict, "Lockdown"), "Root")["UniqueDeviceID"] = udid;
    Sub(p.dict, "Pairing")["State"] = state;
    // The tests pass 0 where the phone should never stop answering with the state, as in the
    // refusal and time-limit cases.
    Sub(p.dict, "Pairing")["Times"] = times;
    return p;
  }

  // An empty UDID leaves the choice to openDevice, which picks the USB phone in
  // TrustedPhoneOpensWithoutPairingAndUSBComesFirst. The time-limit test passes 30 ms instead of
  // kPairingLimit so it ends quickly.
  base::Result<OpenedDevice> open(const std::string& lang, const std::string& udid = {},
                                  std::chrono::milliseconds limit = kPairingLimit) {
    // The first hook receives each line to say; the second is called once for each pause the loop
    // makes.
    PairingHooks hooks{[this](const std::string& line) { m_said.push_back(line); }, [this] { ++m_pauses; }};
    hooks.limit = limit;
    return openDevice(lang, udid, hooks);
  }

  std::vector<std::string> m_said;
  int m_pauses = 0;
};

// Each prompt is said once, however often the phone repeats it.
TEST_F(OpenDeviceTest, PairingWaitsWhileTheDialogIsUpOrThePhoneLocked) {
  const struct {
    const char* udid;
    const char* state;
    int64_t times;
    const char* message;
  } cases[] = {{"00008110-0000000000000001", "Pending", 2, "errorPairingPending"},
               {"00008110-0000000000000002", "Locked", 1, "errorPasswordLocked"}};
  // All phones are attached before any is opened, so each open must pick its phone by UDID from
  // among several.
  for (const auto& c : cases) attach(answering(c.udid, c.state, c.times));
  for (const auto& c : cases) {
    auto opened = open("de", c.udid);
    ASSERT_TRUE(opened.ok()) << c.state << ": " << opened.error().Text();
    // The opened client must be usable and connected to the device that was chosen.
    EXPECT_FALSE(opened->client->Broken());
    EXPECT_EQ(opened->device.UDID, opened->client->Device().UDID);
    std::vector<std::string> want{locales::Format("de", "cliPairing")};
    // The state's prompt is expected only once, even in the Pending case, where the phone answers
    // Pending twice.
    want.push_back(locales::Format("de", c.message));
    EXPECT_EQ(m_said, want) << c.state;
    // One pause per non-final answer: Pending with 2 gives 2 pauses, Locked with 1 gives 1.
    EXPECT_EQ(m_pauses, c.times) << c.state;
    // The client is closed before the next case; an error from Close is ignored.
    base::IgnoreErrorBecause(opened->client->Close(), "next case");
    m_said.clear();
    m_pauses = 0;
  }
}

// A Denied answer gives ErrUserDenied after only the opening cliPairing line, and the loop never
// pauses.
TEST_F(OpenDeviceTest, RefusalEndsTheLoopAtOnce) {
  attach(answering("00008110-0000000000000003", "Denied", 0));
  auto opened = open("en");
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(base::Is(opened.error(), lockdown::ErrUserDenied)) << opened.error().Text();
  EXPECT_EQ(m_said, std::vector<std::string>{locales::Format("en", "cliPairing")});
  EXPECT_EQ(m_pauses, 0);
}

TEST_F(OpenDeviceTest, TrustedPhoneOpensWithoutPairingAndUSBComesFirst) {
  attach(ShippedPhone("wifi-iphone"));
  AttachPaired(ShippedPhone("clean-iphone15"));
  m_said.clear();
  // With no UDID the USB phone is opened over the unpaired network one, and because it is already
  // paired nothing is said.
  auto first = open("en");
  ASSERT_TRUE(first.ok()) << first.error().Text();
  EXPECT_EQ(first->device.ConnectionType, "USB");
  EXPECT_TRUE(m_said.empty());
  base::IgnoreErrorBecause(first->client->Close(), "test goes on");

  // Naming the network phone's UDID opens it over the network.
  auto wifi = open("en", "00008101-000766416887D5E7");
  ASSERT_TRUE(wifi.ok()) << wifi.error().Text();
  EXPECT_EQ(wifi->device.ConnectionType, "Network");
  base::IgnoreErrorBecause(wifi->client->Close(), "test ends");
}

// A phone that stays locked (or a dialog nobody answers) ends the loop at
// the time limit with what to do, the prompt said once.
TEST_F(OpenDeviceTest, PairingGivesUpAtTheTimeLimit) {
  const struct {
    const char* udid;
    const char* state;
    const char* prompt;
    const char* end;
  } cases[] = {{"00008110-0000000000000004", "Locked", "errorPasswordLocked", "errorPairingLockedTooLong"},
               {"00008110-0000000000000005", "Pending", "errorPairingPending", "errorPairingPendingTooLong"}};
  // Times 0 keeps each phone in its state until the limit ends the loop.
  for (const auto& c : cases) attach(answering(c.udid, c.state, 0));
  for (const auto& c : cases) {
    m_said.clear();
    auto opened = open("en", c.udid, std::chrono::milliseconds(30));
    ASSERT_FALSE(opened.ok()) << c.state;
    // The error's text is the state's own "too long" message, not the prompt.
    EXPECT_TRUE(base::Is(opened.error(), ErrPairingTimedOut));
    EXPECT_EQ(opened.error().Text(), locales::Format("en", c.end));
    // The prompt is still said only once, however often the phone repeats the state before the
    // limit.
    EXPECT_EQ(m_said, (std::vector<std::string>{locales::Format("en", "cliPairing"), locales::Format("en", c.prompt)}));
  }
}

TEST_F(OpenDeviceTest, UDIDsMatchInAnyCaseAndAnUnknownOneListsTheAttached) {
  AttachPaired(ShippedPhone("clean-iphone15"));
  attach(ShippedPhone("wifi-iphone"));
  // The lower-case UDID matches the device's upper-case one, and others counts the remaining
  // attached device: two attached, one chosen, so 1.
  auto chosen = ChooseDevice("en", "00008120-001f5dacdcc99396");
  ASSERT_TRUE(chosen.ok()) << chosen.error().Text();
  EXPECT_EQ(chosen->device.UDID, "00008120-001F5DACDCC99396");
  EXPECT_EQ(chosen->others, 1u);

  // An unknown UDID gives ErrNoDevice with a text listing every attached UDID, comma-separated;
  // the expected list follows the order the phones were attached in this test.
  auto unknown = open("de", "0000");
  ASSERT_FALSE(unknown.ok());
  EXPECT_TRUE(base::Is(unknown.error(), ErrNoDevice));
  EXPECT_EQ(unknown.error().Text(),
            locales::Format("de", "errorUnknownUDID",
                            {{"udid", "0000"}, {"udids", "00008120-001F5DACDCC99396, 00008101-000766416887D5E7"}}));
}

// With nothing attached, the error stays ErrNoDevice, but its text explains how to connect a
// device rather than listing UDIDs, even though a UDID was given.
TEST_F(OpenDeviceTest, WithoutAnyDeviceItSaysHowToConnectOne) {
  auto opened = open("de", "0000");
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(base::Is(opened.error(), ErrNoDevice));
  EXPECT_EQ(opened.error().Text(), locales::Format("de", "errorNoDevice"));
}

}  // namespace
}  // namespace inspect
