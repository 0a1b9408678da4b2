/*
 * Makes StepLines from a message key, an error or a collection step, and turns one into text only
 * when asked, in the language given at that call.
 */
#include "gui/device/step_line.h"

#include "inspect/collect/error_text.h"
#include "locales/format.h"

namespace gui {

StepLine StepLine::Message(std::string key) {
  StepLine line;
  line.m_what = MessageKey{std::move(key)};
  return line;
}

StepLine StepLine::OfError(base::Error err) {
  StepLine line;
  line.m_what = std::move(err);
  return line;
}

StepLine StepLine::OfStep(inspect::Step step) {
  StepLine line;
  line.m_what = step;
  return line;
}

// A default-made line holds monostate and gives an empty string.
std::string StepLine::Text(std::string_view lang) const {
  if (const auto* message = std::get_if<MessageKey>(&m_what)) return locales::Format(lang, message->key);
  if (const auto* err = std::get_if<base::Error>(&m_what)) return inspect::ErrorText(lang, *err);
  if (const auto* step = std::get_if<inspect::Step>(&m_what)) return inspect::StepText(*step, lang);
  return {};
}

}  // namespace gui
