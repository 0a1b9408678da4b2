// Errors in a capture. Each error is a dictionary:
//
//   Text      its text
//   Sentinel  the name of the known condition it is (then nothing else)
//   Timeout   true for a time-out
//   Payload   {Kind "step" | "usbmux" | "lockdown" | "afc" | "budget", and its fields}
//   Causes    the errors it wraps, in order
//
// The checks and the error texts test errors by identity (base::Is) and by
// payload (base::As), so both must come back exactly as they were.
#include <limits>

#include "base/stream.h"
#include "device/device.h"
#include "inspect/capture/capture.h"
#include "inspect/capture/capture_codec.h"
#include "inspect/collect/error_text.h"
#include "inspect/collect/step.h"
#include "inspect/collect/step_budget.h"
#include "lockdown/errors.h"
#include "plistx/utf.h"
#include "services/afc_packet.h"
#include "services/errors.h"
#include "syscfg/syscfg.h"
#include "usbmux/usbmux.h"

namespace inspect {

// The three failures of reading a capture are sentinels, so callers test them by identity with
// base::Is. Damaged wraps ErrCaptureDamaged as a cause instead of returning it bare, so that its
// text can name the field.
const base::Error ErrNotCapture = base::Error::Sentinel("not a Tarnwick capture");
const base::Error ErrCaptureDamaged = base::Error::Sentinel("the capture is damaged or incomplete");
const base::Error ErrCaptureNewer = base::Error::Sentinel("the capture was saved by a newer version of Tarnwick");

namespace capture {
namespace {

// Pairs the name written under Sentinel with the sentinel it stands for. DecodeError hands back
// that very object, so base::Is on a loaded error matches as it did on the original.
struct KnownSentinel {
  const char* name;
  const base::Error* error;
};

// Every condition that callers tell apart. The names are part of the file
// format: never rename one, only add.
const KnownSentinel kSentinels[] = {
    {"base.EOF", &base::ErrEOF},
    {"base.UnexpectedEOF", &base::ErrUnexpectedEOF},
    {"base.Closed", &base::ErrClosed},
    {"usbmux.UsbmuxdUnreachable", &usbmux::ErrUsbmuxdUnreachable},
    {"usbmux.NoPairRecord", &usbmux::ErrNoPairRecord},
    {"lockdown.ValueMissing", &lockdown::ErrValueMissing},
    {"lockdown.PairRecordRejected", &lockdown::ErrPairRecordRejected},
    {"lockdown.ServiceNotAllowed", &lockdown::ErrServiceNotAllowed},
    {"lockdown.Broken", &lockdown::ErrBroken},
    {"lockdown.PairingPending", &lockdown::ErrPairingPending},
    {"lockdown.UserDenied", &lockdown::ErrUserDenied},
    {"lockdown.DeviceLocked", &lockdown::ErrDeviceLocked},
    {"device.NotTrusted", &device::ErrNotTrusted},
    {"services.ServiceBroken", &services::ErrServiceBroken},
    {"services.GestaltDisabled", &services::ErrGestaltDisabled},
    {"services.NoAnalyticsLogs", &services::ErrNoAnalyticsLogs},
    {"services.NoBatteryRecords", &services::ErrNoBatteryRecords},
    {"syscfg.NotSysCfg", &syscfg::ErrNotSysCfg},
    {"inspect.Disconnected", &ErrDisconnected},
};

// Linear search through kSentinels by SameAs, where the first match wins. It gives nullptr for any
// error outside the list, and such an error is then saved with its payload and causes instead.
const KnownSentinel* sentinelOf(const base::Error& err) {
  for (const KnownSentinel& known : kSentinels) {
    if (err.SameAs(*known.error)) return &known;
  }
  return nullptr;
}

// Exact match on the saved name. It gives nullptr for a name this build does not list, such as one
// written by a newer build, and DecodeError then keeps only the saved text.
const base::Error* sentinelNamed(std::string_view name) {
  for (const KnownSentinel& known : kSentinels) {
    if (name == known.name) return known.error;
  }
  return nullptr;
}

// The step payload's cause is nearly always the error's first cause; it is
// then saved as that cause's index rather than twice.
plistx::Dictionary stepPayload(const StepError& step, const base::Error& err) {
  plistx::Dictionary payload{{"Kind", "step"},
                             {"Step", static_cast<int64_t>(step.step)},
                             {"Target", TextValue(step.Target)}};
  // Example: with causes [A, B] and step.Err the same as B, this saves ErrCause 1, and rebuild
  // takes causes[1] back, so that error is not written twice.
  const auto& causes = err.Causes();
  for (size_t i = 0; i < causes.size(); ++i) {
    if (causes[i].SameAs(step.Err)) {
      payload["ErrCause"] = static_cast<int64_t>(i);
      return payload;
    }
  }
  // No cause matches, so the step's error is written in full under Err, nested like any other
  // error.
  payload["Err"] = EncodeError(step.Err);
  return payload;
}

// Tries each known payload type with any_cast in turn and writes the first that matches under its
// Kind tag. Any other payload type gives nullopt, so the error is saved without Payload and loads
// back as text plus causes.
std::optional<plistx::Dictionary> payloadOf(const base::Error& err) {
  if (const auto* step = std::any_cast<StepError>(&err.PayloadAny())) return stepPayload(*step, err);
  if (const auto* mux = std::any_cast<usbmux::ResultError>(&err.PayloadAny())) {
    return plistx::Dictionary{{"Kind", "usbmux"}, {"Op", TextValue(mux->Op)}, {"Code", mux->Code}};
  }
  if (const auto* ld = std::any_cast<lockdown::Error>(&err.PayloadAny())) {
    return plistx::Dictionary{{"Kind", "lockdown"}, {"Request", TextValue(ld->Request)}, {"Code", TextValue(ld->Code)}};
  }
  if (const auto* afc = std::any_cast<services::AFCError>(&err.PayloadAny())) {
    return plistx::Dictionary{{"Kind", "afc"}, {"Code", afc->Code}};
  }
  if (const auto* budget = std::any_cast<TimeBudgetSpent>(&err.PayloadAny())) {
    return plistx::Dictionary{{"Kind", "budget"}, {"Seconds", budget->Seconds}};
  }
  return std::nullopt;
}

// Missing and non-integer entries both fail with the path where.key, e.g.
// "Raw.Errors[0].Payload.Code: not a number".
base::Result<int64_t> readInt(const plistx::Dictionary& d, std::string_view key, std::string_view where) {
  const plistx::Value* v = plistx::Get(d, key);
  if (!v || !v->IsInteger()) return Damaged(std::string(where) + "." + std::string(key), "not a number");
  return plistx::Int(*v);
}

// Builds an error back from its decoded text, payload dictionary and causes. The causes are
// decoded first because a step payload may point at one of them by index.
base::Result<Loaded> rebuild(std::string text, const plistx::Dictionary* payload, std::vector<base::Error> causes,
                                  std::string_view where) {
  if (!payload) return Loaded{base::Error::WithCauses(std::move(text), std::move(causes))};
  const std::string at = std::string(where) + ".Payload";
  const std::string kind = TRY(ReadText(plistx::Get(*payload, "Kind"), at + ".Kind"));
  if (kind == "step") {
    const int64_t step = TRY(readInt(*payload, "Step", at));
    // The value is cast to Step below, so anything outside int, such as 2147483648, fails here
    // instead.
    if (step < std::numeric_limits<int>::min() || step > std::numeric_limits<int>::max()) {
      return Damaged(at + ".Step", "out of range");
    }
    // TRY stays out of braced initializers: leaving one half made skips the
    // destructors of the members already built.
    std::string target = TRY(ReadText(plistx::Get(*payload, "Target"), at + ".Target"));
    StepError value{static_cast<Step>(step), std::move(target), base::Error("")};
    // ErrCause must index into causes: with two causes only 0 and 1 pass, and a negative or larger
    // index is damaged.
    if (const plistx::Value* index = plistx::Get(*payload, "ErrCause")) {
      const int64_t i = plistx::Int(*index);
      if (!index->IsInteger() || i < 0 || static_cast<uint64_t>(i) >= causes.size()) {
        return Damaged(at + ".ErrCause", "names no cause");
      }
      value.Err = causes[static_cast<size_t>(i)];
    } else {
      const plistx::Value* err = plistx::Get(*payload, "Err");
      // A step payload with neither ErrCause nor Err is damaged, since StepError has to hold an
      // error.
      if (!err) return Damaged(at + ".Err", "missing");
      value.Err = TRY(DecodeError(*err, at + ".Err")).error;
    }
    return Loaded{base::Error::WithPayload(std::move(text), std::move(value), std::move(causes))};
  }
  if (kind == "usbmux") {
    std::string op = TRY(ReadText(plistx::Get(*payload, "Op"), at + ".Op"));
    const int64_t code = TRY(readInt(*payload, "Code", at));
    usbmux::ResultError value{std::move(op), code};
    return Loaded{base::Error::WithPayload(std::move(text), std::move(value), std::move(causes))};
  }
  if (kind == "lockdown") {
    std::string request = TRY(ReadText(plistx::Get(*payload, "Request"), at + ".Request"));
    std::string code = TRY(ReadText(plistx::Get(*payload, "Code"), at + ".Code"));
    lockdown::Error value{std::move(request), std::move(code)};
    return Loaded{base::Error::WithPayload(std::move(text), std::move(value), std::move(causes))};
  }
  if (kind == "afc") {
    const int64_t code = TRY(readInt(*payload, "Code", at));
    return Loaded{base::Error::WithPayload(std::move(text), services::AFCError{static_cast<uint64_t>(code)}, std::move(causes))};
  }
  if (kind == "budget") {
    const int64_t seconds = TRY(readInt(*payload, "Seconds", at));
    return Loaded{base::Error::WithPayload(std::move(text), TimeBudgetSpent{seconds}, std::move(causes))};
  }
  // A payload kind of a newer version: the text and the chain still tell most.
  return Loaded{base::Error::WithCauses(std::move(text), std::move(causes))};
}

}  // namespace

// Walks the text code point by code point. The first position where DecodeUTF8 returns 0 sends the
// whole text out as data, so no byte is replaced. An empty text skips the loop and is written as
// an empty string.
plistx::Value TextValue(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    const size_t n = plistx::DecodeUTF8(text.substr(i), cp);
    if (n == 0) return plistx::Data(text.begin(), text.end());
    i += n;
  }
  return std::string(text);
}

// The text reads e.g. "the capture is damaged or incomplete: Raw.Apps[2].Name: not a text", and
// ErrCaptureDamaged is its only cause, which is how base::Is finds it.
base::Error Damaged(std::string_view where, std::string_view what) {
  return base::Error::WithCauses(std::string(ErrCaptureDamaged.Text()) + ": " + std::string(where) + ": " +
                                     std::string(what),
                                 {ErrCaptureDamaged});
}

// Missing and wrong-kind values give different messages. Data turns back into a string byte for
// byte, which undoes TextValue.
base::Result<std::string> ReadText(const plistx::Value* value, std::string_view where) {
  if (!value) return Damaged(where, "missing");
  if (const std::string* s = value->AsString()) return *s;
  if (const plistx::Data* d = value->AsData()) return std::string(d->begin(), d->end());
  return Damaged(where, "not a text");
}

// A known sentinel is written as its Text and name only, with no time-out flag, payload or causes,
// because loading returns the sentinel itself. For any other error, Timeout, Payload and Causes
// appear only when present, and causes are encoded recursively in their order.
plistx::Value EncodeError(const base::Error& err) {
  plistx::Dictionary out{{"Text", TextValue(err.Text())}};
  if (const KnownSentinel* known = sentinelOf(err)) {
    out["Sentinel"] = known->name;
    return out;
  }
  if (err.TimeoutFlag()) out["Timeout"] = true;
  if (auto payload = payloadOf(err)) out["Payload"] = std::move(*payload);
  if (!err.Causes().empty()) {
    plistx::Array causes;
    for (const base::Error& cause : err.Causes()) causes.push_back(EncodeError(cause));
    out["Causes"] = std::move(causes);
  }
  return out;
}

// where is the path used in damaged-field errors. Each nested cause extends it as where.Causes[i].
base::Result<Loaded> DecodeError(const plistx::Value& value, std::string_view where) {
  const plistx::Dictionary* d = value.AsDict();
  if (!d) return Damaged(where, "not an error");
  std::string text = TRY(ReadText(plistx::Get(*d, "Text"), std::string(where) + ".Text"));
  if (const plistx::Value* name = plistx::Get(*d, "Sentinel")) {
    const std::string* s = name->AsString();
    if (!s) return Damaged(std::string(where) + ".Sentinel", "not a text");
    if (const base::Error* sentinel = sentinelNamed(*s)) return Loaded{*sentinel};
    // An unknown condition name gives a plain error with the saved text, so the message survives
    // even though base::Is finds no sentinel.
    return Loaded{base::Error(std::move(text))};
  }
  // A time-out returns at once as a time-out error with its text, and any Payload or Causes beside
  // it are not read.
  if (plistx::Bool(plistx::Get(*d, "Timeout"))) return Loaded{base::Error::Timeout(std::move(text))};
  std::vector<base::Error> causes;
  if (const plistx::Value* list = plistx::Get(*d, "Causes")) {
    const plistx::Array* items = list->AsArray();
    if (!items) return Damaged(std::string(where) + ".Causes", "not a list");
    for (size_t i = 0; i < items->size(); ++i) {
      causes.push_back(TRY(DecodeError((*items)[i], std::string(where) + ".Causes[" + std::to_string(i) + "]")).error);
    }
  }
  const plistx::Value* payload = plistx::Get(*d, "Payload");
  // Payload, when present, must be a dictionary. Without one, rebuild makes a plain error from the
  // text and causes.
  if (payload && !payload->IsDict()) return Damaged(std::string(where) + ".Payload", "not a dictionary");
  return rebuild(std::move(text), payload ? payload->AsDict() : nullptr, std::move(causes), where);
}

}  // namespace capture
}  // namespace inspect
