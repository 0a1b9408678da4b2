#include "inspect/collect/error_text.h"

#include <gtest/gtest.h>

#include "inspect/collect/step.h"
#include "locales/format.h"
#include "lockdown/errors.h"
#include "services/errors.h"
#include "usbmux/usbmux.h"

namespace {

TEST(ErrorText, KnownConditionsGetTheirMessageThroughTheWrapChain) {
  const struct {
    base::Error err;
    std::string lang, want;
  } cases[] = {
      {base::Wrap(lockdown::ErrPairingPending, "pair"), "en", "Tap “Trust” on the iPhone and enter its passcode"},
      {lockdown::ErrDeviceLocked, "en", "Unlock the iPhone's screen first to pair it"},
      {base::Wrap(lockdown::ErrUserDenied, "pair"), "en", "“Don't Trust” was chosen on the iPhone"},
      {base::Wrap(services::ErrNoBatteryRecords, "analytics"), "en", "The analytics logs hold no battery records"},
      {services::ErrNoAnalyticsLogs, "en", "The device holds no analytics logs"},
      {base::Error("something else"), "de", "something else"},
  };
  for (const auto& c : cases) EXPECT_EQ(inspect::ErrorText(c.lang, c.err), c.want) << c.err.Text();
}

TEST(ErrorText, UnreachableDaemonKeepsTheTechnicalTextAsANote) {
  base::Error err = base::Error::WithCauses("usbmuxd is not reachable (unix /x): refused",
                                            {usbmux::ErrUsbmuxdUnreachable});
  EXPECT_EQ(inspect::ErrorText("en", err),
            "Cannot reach usbmuxd: install iTunes or Apple Devices (Windows), or start usbmuxd (Linux) "
            "(usbmuxd is not reachable (unix /x): refused)");
}

TEST(ErrorText, StepErrorsNameTheStepInTheUsersLanguageAndExplainTheirCause) {
  using inspect::Step;
  base::Error cause = base::Wrap(lockdown::ErrPairingPending, "pair");
  base::Error err =
      inspect::MakeStepError(Step::ReadDomain, "com.apple.fmip", inspect::MakeStepError(Step::Reconnect, {}, cause));
  // The error's own text stays English for logs, whatever the user reads.
  EXPECT_EQ(err.Text(),
            "Reading com.apple.fmip: Opening a new session: pair: pairing: waiting for the user to trust this computer");
  EXPECT_TRUE(base::Is(err, lockdown::ErrPairingPending));
  const std::string en =
      "Reading com.apple.fmip failed: Opening a new session failed: Tap “Trust” on the iPhone and enter its passcode";
  EXPECT_EQ(inspect::ErrorText("en", err), en);
  EXPECT_EQ(inspect::ErrorText("en", base::Wrap(err, "collect")), en) << "found through the wrap chain";
  const std::string reconnect = locales::Format(
      "de", "stepFailed",
      {{"step", inspect::StepText(Step::Reconnect, "de")}, {"error", locales::Format("de", "errorPairingPending")}});
  EXPECT_EQ(inspect::ErrorText("de", err),
            locales::Format("de", "stepFailed",
                            {{"step", inspect::StepText(Step::ReadDomain, "de", "com.apple.fmip")},
                             {"error", reconnect}}));
}

}  // namespace
