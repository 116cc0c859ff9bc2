/*
 * Slows another front-end's polls to a set rate. Poll sleeps, when the pacer asks for a hold,
 * before it passes the call on. Read restarts the schedule once the key has come, so the wait does
 * not count as lag.
 */
#include "frontends/pace/paced_frontend.hpp"

#include <thread>

namespace vampires {

PacedFrontend::PacedFrontend(std::unique_ptr<Frontend> inner, double pollsPerSecond)
    : inner_(std::move(inner)), pacer_(PollPacer::Options{pollsPerSecond}) {}

std::optional<Key> PacedFrontend::Poll(const Display& display) {
  if (pacer_.Count()) {
    const auto now = PollPacer::Clock::now();
    const PollPacer::Turn turn = pacer_.At(now);
    if (turn.holdUntil > now) std::this_thread::sleep_until(turn.holdUntil);
  }
  return inner_->Poll(display);
}

Key PacedFrontend::Read(const Display& display) {
  const Key key = inner_->Read(display);
  pacer_.Restart(PollPacer::Clock::now());
  return key;
}

}  // namespace vampires
