#pragma once
#include <csignal>

namespace vampires::vampgen {

// While it lives, SIGINT and SIGTERM only raise a flag that the search looks at between bands and
// while it waits, so that it can write its checkpoint and stop; the old handlers come back after.
class InterruptGuard {
 public:
  explicit InterruptGuard(bool enabled);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  bool Raised() const;

 private:
  bool enabled_;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace vampires::vampgen
