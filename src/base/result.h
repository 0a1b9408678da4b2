// Result<T> holds either a value or an Error. TRY(expr) unwraps a Result or
// returns its error from the enclosing function (a GNU statement expression,
// which g++ and clang both accept).
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "base/error.h"

namespace base {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(m_state); }
  const T& value() const& { assert(ok()); return std::get<0>(m_state); }
  T value() && { assert(ok()); return std::move(std::get<0>(m_state)); }

  const Error& error() const { assert(!ok()); return std::get<1>(m_state); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The value, or the fallback when this holds an error; the error is dropped.
  T ValueOrBecauseErrorIsIgnored(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)) {}

  bool ok() const { return !m_error.has_value(); }
  explicit operator bool() const { return ok(); }
  void value() const { assert(ok()); }
  const Error& error() const { assert(!ok()); return *m_error; }

 private:
  std::optional<Error> m_error;
};

using Status = Result<void>;

inline Status Ok() { return {}; }

// Drops an error on purpose. The long name keeps such places searchable.
template <typename T>
void IgnoreErrorBecause(const Result<T>&, const char* /*reason*/) {}

}  // namespace base

#define TRY(expr)                                           \
  ({                                                        \
    auto&& try_result_ = (expr);                            \
    if (!try_result_.ok()) return try_result_.error();      \
    std::move(try_result_).value();                         \
  })
