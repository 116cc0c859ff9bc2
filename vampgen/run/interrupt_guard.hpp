#pragma once
#include <csignal>

namespace vampires::vampgen {

// While it lives, SIGINT and SIGTERM only raise a flag that the search looks at between bands and
// while it waits, so that it can write its checkpoint and stop; the old handlers come back after.
// Guards nest: one made before any file of the run is opened covers the run from its start, and
// the guards of the parts within it share its flag, an interrupt that came early included.
class InterruptGuard {
 public:
  explicit InterruptGuard(bool enabled);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  bool Raised() const;

 private:
  bool enabled_;
};

}  // namespace vampires::vampgen
