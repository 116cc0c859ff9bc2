/*
 * Turns SIGINT and SIGTERM into one flag for the whole process, which enabled guards read and the
 * outermost clears as it starts.
 */
#include "vampgen/run/interrupt_guard.hpp"

namespace vampires::vampgen {
namespace {

volatile std::sig_atomic_t interrupted = 0;
// Guards alive: the outermost installs the handler and gives the old ones back.
int depth = 0;
struct sigaction oldInt {};
struct sigaction oldTerm {};

extern "C" void RecordInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptGuard::InterruptGuard(bool enabled) : enabled_(enabled) {
  // A disabled guard returns before depth is touched, here and in the destructor, so the count
  // stays balanced.
  if (!enabled_ || depth++ > 0) return;
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = RecordInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
}

InterruptGuard::~InterruptGuard() {
  if (!enabled_ || --depth > 0) return;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}

bool InterruptGuard::Raised() const { return enabled_ && interrupted != 0; }

}  // namespace vampires::vampgen
