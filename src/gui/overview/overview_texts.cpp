/*
 * Formats the overview's figures as texts in one language: sizes, power, voltages, health and
 * dates. It also picks the colour name for a key fact's value. Each function stands alone, apart
 * from ChargingText, which uses ChargingWatts, and the card and dialog builders, which call these.
 */
#include "gui/overview/overview_texts.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace gui {

std::string BytesText(std::string_view lang, int64_t bytes) {
  // Decimal units: 1,500,000,000 bytes is 1.5 GB, 999,999,999 is about 1000 MB, and negative sizes
  // take the MB branch.
  if (bytes >= 1'000'000'000) return locales::Format(lang, "valueGB", {{"gb", double(bytes) / 1e9}});
  return locales::Format(lang, "valueMB", {{"mb", double(bytes) / 1e6}});
}

std::optional<double> ChargingWatts(const inspect::Battery& b) {
  if (!b.IsCharging) return std::nullopt;
  // In doubles: device figures are untrusted and their product may leave 64 bits.
  const double watts = double(b.VoltageMV) * double(b.AmperageMA) / 1e6;
  // The negated test also rejects NaN; a negative current gives a negative product and so no
  // watts.
  if (!(watts > 0) || !std::isfinite(watts)) return std::nullopt;
  return watts;
}

std::string ChargingText(std::string_view lang, const inspect::Battery& b) {
  const locales::Messages m = locales::In(lang);
  // Charging takes precedence over external power, so a charging battery never reads "Plugged in".
  const std::string state = b.IsCharging ? m.ChargingNow() : b.ExternalPower ? m.ChargingPluggedIn() : m.ChargingNot();
  const std::optional<double> watts = ChargingWatts(b);
  if (!watts) return state;
  return locales::Format(lang, "chargingWatts", {{"state", state}, {"watts", *watts}});
}

std::string VoltsText(std::string_view lang, int64_t millivolts) {
  if (millivolts <= 0) return "";
  // E.g. 4120 mV gives 4.12 V.
  return locales::Format(lang, "valueVolts", {{"volts", double(millivolts) / 1000}});
}

std::optional<int64_t> RoundedHealth(const inspect::Battery& b) {
  const double health = b.Health();
  if (!(health > 0) || !std::isfinite(health)) return std::nullopt;
  // 87.5 becomes 88; a NaN, zero or negative health gives none.
  return std::llround(health);  // halves away from zero
}

// The qualified call reaches inspect::DayText; this wrapper only adds the empty text for the zero
// time.
std::string DayText(inspect::Time t) { return inspect::IsZero(t) ? "" : inspect::DayText(t); }

std::string LocalMinuteText(inspect::Time t) {
  if (inspect::IsZero(t)) return "";
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  // The reentrant localtime_r fills a local tm; a conversion failure gives an empty text rather
  // than a wrong date.
  if (localtime_r(&seconds, &local) == nullptr) return "";
  // tm counts years from 1900 and months from 0, hence the two offsets.
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min);
}

std::string ValueColor(std::string_view lang, std::string_view label, std::string_view value) {
  const locales::Messages m = locales::In(lang);
  // In English "On" is both texts: beside Activation Lock it is a warning.
  if (label == m.CheckFindMy() && value == m.FindMyOn()) return "warning";
  if (value == m.ValueOn()) return "success";
  if (value == m.ActivationActivated()) return "accent";
  if (value == m.ValueOff()) return "muted";
  return "";
}

}  // namespace gui
