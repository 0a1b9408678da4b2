// Errors as values: an Error is a cheap, immutable, shared description of a
// failure. It may wrap causes (the chain that Is/As walk), carry a typed
// payload, be a sentinel (compared by identity, never by text), and say that
// it is a time-out.
#pragma once

#include <any>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Error {
 public:
  // A leaf error with this text.
  explicit Error(std::string text);

  // A sentinel: an error with a stable identity that callers test for with
  // Is(). Define sentinels once, as namespace-scope constants.
  static Error Sentinel(std::string text);

  // An error with this text that wraps the given causes; the causes stay
  // reachable for Is() and As(). Use it for texts like "%w (%s %s): %w".
  static Error WithCauses(std::string text, std::vector<Error> causes);

  // An error that carries a typed payload (for example a device's result
  // code), found again with As<T>().
  template <typename T>
  static Error WithPayload(std::string text, T payload, std::vector<Error> causes = {}) {
    auto node = std::make_shared<Node>();
    node->text = std::move(text);
    node->payload = std::move(payload);
    node->causes = std::move(causes);
    return Error(std::move(node));
  }

  // An error that reports a time-out (IsTimeout() is true for it and for
  // anything that wraps it).
  static Error Timeout(std::string text);

  const std::string& Text() const { return m_node->text; }
  const std::vector<Error>& Causes() const { return m_node->causes; }

  // True when both are the very same error (the same sentinel, say).
  bool SameAs(const Error& other) const { return m_node == other.m_node; }

  const std::any& PayloadAny() const { return m_node->payload; }
  bool TimeoutFlag() const { return m_node->timeout; }

 private:
  struct Node {
    std::string text;
    std::vector<Error> causes;
    std::any payload;
    bool timeout = false;
  };
  explicit Error(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
  std::shared_ptr<const Node> m_node;
};

// Adds context in the form "operation: cause".
Error Wrap(const Error& cause, std::string_view operation);

// True when err or any error it wraps, at any depth, is target.
bool Is(const Error& err, const Error& target);

// The first payload of type T in the chain (depth first), or null.
template <typename T>
const T* As(const Error& err) {
  if (const T* own = std::any_cast<T>(&err.PayloadAny())) return own;
  for (const Error& cause : err.Causes()) {
    if (const T* found = As<T>(cause)) return found;
  }
  return nullptr;
}

// True when err or anything it wraps is a time-out.
bool IsTimeout(const Error& err);

}  // namespace base
