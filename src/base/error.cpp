/*
 * Builds the shared, immutable nodes behind Error and searches their cause trees. Is and IsTimeout
 * recurse depth first through every cause, so a match at any depth counts.
 */
#include "base/error.h"

namespace base {

Error::Error(std::string text) {
  auto node = std::make_shared<Node>();
  node->text = std::move(text);
  m_node = std::move(node);
}

// Identity is the node pointer, so two calls with the same text give errors that Is never matches
// to each other.
Error Error::Sentinel(std::string text) { return Error(std::move(text)); }

Error Error::WithCauses(std::string text, std::vector<Error> causes) {
  auto node = std::make_shared<Node>();
  node->text = std::move(text);
  node->causes = std::move(causes);
  return Error(std::move(node));
}

Error Error::Timeout(std::string text) {
  auto node = std::make_shared<Node>();
  node->text = std::move(text);
  node->timeout = true;
  return Error(std::move(node));
}

// Wrapping a cause whose text is "EOF" with operation "read header" gives "read header: EOF", and
// Is still finds the cause.
Error Wrap(const Error& cause, std::string_view operation) {
  std::string text(operation);
  text += ": ";
  text += cause.Text();
  return Error::WithCauses(std::move(text), {cause});
}

bool Is(const Error& err, const Error& target) {
  if (err.SameAs(target)) return true;
  for (const Error& cause : err.Causes()) {
    if (Is(cause, target)) return true;
  }
  return false;
}

bool IsTimeout(const Error& err) {
  if (err.TimeoutFlag()) return true;
  for (const Error& cause : err.Causes()) {
    if (IsTimeout(cause)) return true;
  }
  return false;
}

}  // namespace base
