/*
 * Queues decoded keys and times unfinished sequences: Feed sets the deadline, TimeoutMs bounds the
 * caller's wait, ExpireIfDue then settles what is pending.
 */
#include "frontends/terminal/key_input.hpp"

namespace vampires {

using std::chrono::milliseconds;

void KeyInput::Feed(std::string_view bytes, Clock::time_point now) {
  decoded_.clear();
  decoder_.Feed(bytes, decoded_);
  keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
  // Each feed that ends unfinished restarts the full wait; otherwise deadline_ is stale, so
  // readers check Waiting() first.
  if (decoder_.Waiting()) deadline_ = now + milliseconds(KeyDecoder::kSequenceTimeoutMs);
}

void KeyInput::ExpireIfDue(Clock::time_point now) {
  if (!decoder_.Waiting() || now < deadline_) return;
  decoded_.clear();
  decoder_.Expire(decoded_);
  keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
}

int KeyInput::TimeoutMs(Clock::time_point now) const {
  if (!decoder_.Waiting()) return -1;
  // Rounded up: 0.4 ms left gives 1, since 0 would wake the caller before the deadline.
  const auto left = std::chrono::ceil<milliseconds>(deadline_ - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace vampires
