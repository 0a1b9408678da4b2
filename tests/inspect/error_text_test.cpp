#include "inspect/error_text.h"

#include <gtest/gtest.h>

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

}  // namespace
