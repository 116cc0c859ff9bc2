#pragma once
#include <atomic>
#include <string>

#include "common/exit_status.hpp"

namespace vampires {

// Thrown to end a program: unwinds to the program runner, which restores the terminal and returns
// `status`. Deliberately not a std::exception, so nothing in between catches it by accident.
struct ProgramEnd {
  int status = 0;
  std::string message;  // shown on standard error once the terminal is restored (may be empty)
};

// Run-time error codes used across the suite.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorMalformedNumber = 106;
inline constexpr int kErrorRange = 201;

// Set from a signal handler (SIGINT, Ctrl-C in a terminal) and noticed by the console at its next
// key read or screen write. Inline: the console looks at it on every write and poll.
inline std::atomic<bool>& BreakRequested() {
  static constinit std::atomic<bool> requested{false};
  return requested;
}

// "Runtime error CODE at PLACE."
std::string RuntimeErrorText(int code, const std::string& place);

}  // namespace vampires
