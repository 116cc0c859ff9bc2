#include "vampgen/run/interrupt_guard.hpp"

#include <atomic>

namespace vampires::vampgen {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void RecordInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptGuard::InterruptGuard(bool enabled) : enabled_(enabled) {
  if (!enabled_) return;
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = RecordInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptGuard::~InterruptGuard() {
  if (!enabled_) return;
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool InterruptGuard::Raised() const { return enabled_ && interrupted != 0; }

}  // namespace vampires::vampgen
