// The progress or prompt line of a device, kept as what it says rather than
// as text, so that it follows a language switch while it is shown.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "inspect/collect/step.h"

namespace gui {

class StepLine {
 public:
  // No line.
  StepLine() = default;
  // A catalogue message without arguments ("stepConnecting", …).
  static StepLine Message(std::string key);
  // The text of an error (the pairing prompts are errors of the device).
  static StepLine OfError(base::Error err);
  // The text of a collection step just reported.
  static StepLine OfStep(inspect::Step step);

  bool Empty() const { return std::holds_alternative<std::monostate>(m_what); }
  std::string Text(std::string_view lang) const;

 private:
  struct MessageKey {
    std::string key;
  };
  std::variant<std::monostate, MessageKey, base::Error, inspect::Step> m_what;
};

}  // namespace gui
