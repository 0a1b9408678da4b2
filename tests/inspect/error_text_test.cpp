/*
 * Checks that ErrorText turns an error into a message in the user's language. It looks through
 * wrapped and joined causes for a known condition and shows that condition's localized text. It
 * gives the unreachable-usbmuxd error its how-to text plus a short note drawn from the system
 * cause. It renders step errors as nested localized "step failed" texts, while their own Text()
 * stays English. Expected strings are partly literal English and partly built with
 * locales::Format, so the German and Chinese cases follow the locale tables rather than fixed
 * strings.
 */
#include "inspect/collect/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/socket_stream.h"

#include "inspect/collect/step.h"
#include "locales/format.h"
#include "lockdown/errors.h"
#include "services/errors.h"
#include "usbmux/usbmux.h"

namespace {

// The wrapped cases show that the known condition is found beneath a base::Wrap prefix, and the
// prefix never reaches the user. In the WithCauses case, ErrDisconnectedUnread sits beside a step
// error ending in EOF. The expected text is the unread-disconnect message, not the step's text. An
// error with no known condition comes back as its own text, even for "de".
TEST(ErrorText, KnownConditionsGetTheirMessageThroughTheWrapChain) {
  const struct {
    base::Error err;
    std::string lang, want;
  } cases[] = {
      {base::Wrap(lockdown::ErrPairingPending, "pair"), "en", "Tap “Trust” on the iPhone and enter its passcode"},
      {lockdown::ErrDeviceLocked, "en", "Unlock the iPhone's screen first to pair it"},
      {base::Wrap(lockdown::ErrUserDenied, "pair"), "en",
       "“Don't Trust” was chosen on the iPhone; unplug the iPhone and connect it again to be asked again"},
      {inspect::ErrDisconnected, "en", "The iPhone was disconnected; the report is incomplete"},
      {base::Error::WithCauses("x", {inspect::ErrDisconnectedUnread,
                                     inspect::MakeStepError(inspect::Step::DeviceInfo, {}, base::Error("EOF"))}),
       "en", "The iPhone was disconnected before it could be read; connect it again to inspect it"},
      {base::Wrap(services::ErrNoBatteryRecords, "analytics"), "en", "The analytics logs hold no battery records"},
      {services::ErrNoAnalyticsLogs, "en", "The device holds no analytics logs"},
      {base::Error("something else"), "de", "something else"},
  };
  // The streamed Text() names the error of a failing case, since several cases share one
  // expectation line.
  for (const auto& c : cases) EXPECT_EQ(inspect::ErrorText(c.lang, c.err), c.want) << c.err.Text();
}

// How to get usbmuxd running on Linux, and the cause in a few words of the
// user's language where the system's reason is a common one.
TEST(ErrorText, UnreachableDaemonSaysHowToStartItAndWhyInShort) {
  // The socket is attached as the payload of the outer error, and its path appears in every
  // expected note below.
  const usbmux::DaemonAddress socket{"unix", "/var/run/usbmuxd"};
  // The outer error quotes the cause in its message and lists both ErrUsbmuxdUnreachable and the
  // cause as causes, so the condition and the system reason are both reachable from one error.
  const auto unreachable = [&](base::Error cause) {
    return base::Error::WithPayload("usbmuxd is not reachable (unix /var/run/usbmuxd): " + cause.Text(), socket,
                                    {usbmux::ErrUsbmuxdUnreachable, cause});
  };
  // Known errno values and a timeout map to a short localized note. EMFILE is not among them, so
  // it falls back to the path followed by the system text, with the "dial unix:" prefix stripped.
  const struct {
    base::Error err;
    std::string lang, note;
  } cases[] = {
      {unreachable(base::Error::WithPayload("dial unix: No such file or directory", base::SystemError{ENOENT})), "de",
       "/var/run/usbmuxd gibt es nicht"},
      {unreachable(base::Error::WithPayload("dial unix: Connection refused", base::SystemError{ECONNREFUSED})), "en",
       "nothing listens at /var/run/usbmuxd"},
      {unreachable(base::Error::WithPayload("dial unix: Permission denied", base::SystemError{EACCES})), "zh-Hans",
       "无权使用 /var/run/usbmuxd"},
      {unreachable(base::Error::Timeout("dial unix: i/o timeout")), "en", "no answer from /var/run/usbmuxd"},
      {unreachable(base::Error::WithPayload("dial unix: Too many open files", base::SystemError{EMFILE})), "en",
       "/var/run/usbmuxd: Too many open files"},
  };
  // The expected text is the localized how-to message set into the withNote template, so only the
  // note differs between cases.
  for (const auto& c : cases) {
    EXPECT_EQ(inspect::ErrorText(c.lang, c.err),
              locales::Format(c.lang, "withNote", {{"text", locales::Format(c.lang, "errorNoUsbmuxd")}, {"note", c.note}}));
  }
  // This guards the English how-to text itself; the cases above only compare against their own
  // template, so a broken template would go unnoticed there.
  EXPECT_NE(locales::Format("en", "errorNoUsbmuxd").find("sudo apt install usbmuxd"), std::string::npos);
}

// A step error nested inside another step error must keep the pairing-pending cause reachable by
// Is(), and must give one localized "failed" phrase per step.
TEST(ErrorText, StepErrorsNameTheStepInTheUsersLanguageAndExplainTheirCause) {
  using inspect::Step;
  base::Error cause = base::Wrap(lockdown::ErrPairingPending, "pair");
  // ReadDomain carries the domain name as its step argument, while Reconnect gets none ({}).
  base::Error err =
      inspect::MakeStepError(Step::ReadDomain, "com.apple.fmip", inspect::MakeStepError(Step::Reconnect, {}, cause));
  // The error's own text stays English for logs, whatever the user reads.
  EXPECT_EQ(err.Text(),
            "Reading com.apple.fmip: Opening a new session: pair: pairing: waiting for the user to trust this computer");
  EXPECT_TRUE(base::Is(err, lockdown::ErrPairingPending));
  const std::string en =
      "Reading com.apple.fmip failed: Opening a new session failed: Tap “Trust” on the iPhone and enter its passcode";
  EXPECT_EQ(inspect::ErrorText("en", err), en);
  // The extra "collect" wrap adds nothing to the user text; only the step chain and its final
  // cause are shown.
  EXPECT_EQ(inspect::ErrorText("en", base::Wrap(err, "collect")), en) << "found through the wrap chain";
  // The German expectation is built inside out: the inner Reconnect step wraps the localized
  // cause, then the outer ReadDomain step wraps that whole text as its error.
  const std::string reconnect = locales::Format(
      "de", "stepFailed",
      {{"step", inspect::StepText(Step::Reconnect, "de")}, {"error", locales::Format("de", "errorPairingPending")}});
  EXPECT_EQ(inspect::ErrorText("de", err),
            locales::Format("de", "stepFailed",
                            {{"step", inspect::StepText(Step::ReadDomain, "de", "com.apple.fmip")},
                             {"error", reconnect}}));
}

}  // namespace
