#pragma once
#include <string>
#include <utility>
#include <variant>

namespace vampires {

// Why something could not be done, in words for the person at the keyboard.
struct Error {
  std::string message;
};

// The one way the tree reports a failure that its caller handles: a value, or the Error that
// kept it from being made (as std::expected, which this standard library lacks). The programs'
// own ends (credits, run-time errors, Ctrl-Break) are not failures of this kind: they unwind
// through ProgramEnd.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: a value converts, as in std::expected
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  explicit operator bool() const { return std::holds_alternative<T>(state_); }
  bool ok() const { return static_cast<bool>(*this); }

  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }

  const std::string& error() const { return std::get<Error>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

// Success with nothing to hand back.
struct Done {};
using Status = Result<Done>;
inline Status Ok() { return Done{}; }

}  // namespace vampires
