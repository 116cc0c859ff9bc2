#include "frontends/pace/poll_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace vampires {

using std::chrono::duration_cast;
using std::chrono::microseconds;

PollPacer::PollPacer(Options options, Clock::time_point now) : options_(options) {
  if (paced()) {
    // In a paced run a burst between two clock reads stays within one frame's share of polls, so
    // that holds come about once a frame and a slow pace (a few polls a second) holds every poll.
    const double perFrame =
        options_.pollsPerSecond * std::chrono::duration<double>(options_.frameInterval).count();
    maxStride_ = static_cast<uint32_t>(std::clamp(perFrame, 1.0, double(kMaxStride)));
  }
  lastClock_ = now;
  StartSchedule(now);
}

void PollPacer::StartSchedule(Clock::time_point now) {
  scheduleStart_ = now;
  scheduledPolls_ = 0;
}

void PollPacer::Restart(Clock::time_point now) {
  stride_ = 1;
  countdown_ = 1;
  lastClock_ = now;
  StartSchedule(now);
}

PollPacer::Turn PollPacer::At(Clock::time_point now) {
  Turn turn;
  const uint32_t polls = stride_;  // the countdown ran over this many polls since the last read
  const auto sinceLast = duration_cast<microseconds>(now - lastClock_).count();
  lastClock_ = now;
  const uint64_t next = uint64_t{stride_} *
                        static_cast<uint64_t>(duration_cast<microseconds>(kClockTarget).count()) /
                        static_cast<uint64_t>(std::max<int64_t>(sinceLast, 1));
  stride_ = static_cast<uint32_t>(std::clamp<uint64_t>(next, 1, maxStride_));
  countdown_ = stride_;

  if (now >= nextInput_) {
    nextInput_ = now + options_.inputInterval;
    turn.checkInput = true;
  }
  if (now >= nextFrame_) {
    nextFrame_ = now + options_.frameInterval;
    turn.presentFrame = true;
  }
  if (paced()) {
    scheduledPolls_ += polls;
    const double ahead = std::min(double(scheduledPolls_) / options_.pollsPerSecond,
                                  std::chrono::duration<double>(kLongestSchedule).count());
    const auto due = scheduleStart_ + duration_cast<Duration>(std::chrono::duration<double>(ahead));
    if (due - now >= kMinHold) {
      turn.holdUntil = due;
    } else if (now - due > kMaxLag) {
      StartSchedule(now);
    }
  }
  return turn;
}

}  // namespace vampires
