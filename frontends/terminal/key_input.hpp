#pragma once
#include <chrono>
#include <deque>
#include <string_view>
#include <vector>

#include "common/key.hpp"
#include "frontends/terminal/key_decoder.hpp"

namespace vampires {

// The keys typed at the terminal, waiting for the program: the decoder's output, and the Esc
// deadline that tells a lone Esc from the start of a sequence. Pure: the caller reads the
// terminal and the clock and hands in bytes and times.
class KeyInput {
 public:
  using Clock = std::chrono::steady_clock;

  // The bytes read at `now`.
  void Feed(std::string_view bytes, Clock::time_point now);
  // The rest of an unfinished sequence did not come in time: it is decided (a lone Esc is Esc).
  void ExpireIfDue(Clock::time_point now);
  // How long a wait may last before ExpireIfDue is due: -1 for no limit.
  int TimeoutMs(Clock::time_point now) const;

  bool empty() const { return keys_.empty(); }
  Key Take() {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // Keys typed while the program could not be seen act on nothing.
  void Clear() { keys_.clear(); }

 private:
  KeyDecoder decoder_;
  std::vector<Key> decoded_;
  std::deque<Key> keys_;
  Clock::time_point deadline_{};
};

}  // namespace vampires
