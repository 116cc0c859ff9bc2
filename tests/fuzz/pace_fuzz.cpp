// The pace of --pace and VAMPIRES_PACE, from the text a user types to the holds of the poll pacer:
//  - the text is "full" or a positive number written in digits and at most one point, as the
//    reference reads it; anything else is refused;
//  - a program polling as fast as the input's step times say, held as the pacer asks, never runs
//    faster than its pace beyond a frame's burst, is never held longer than its pace asks, and an
//    unpaced one is never held; the slowest pace that can be typed keeps the times in range.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "frontends/pace/pace.hpp"
#include "frontends/pace/poll_pacer.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace vampires {
namespace {

std::optional<double> ReferenceFactor(std::string_view text) {
  if (text == "full") return 0;  // 0 stands for full pace here
  const std::size_t point = text.find('.');
  if (text.empty() || text == "." || text.find_first_not_of("0123456789.") != std::string::npos ||
      (point != std::string::npos && text.find('.', point + 1) != std::string::npos))
    return std::nullopt;
  // A plain decimal number: strtod's value is its nearest double (0 or infinity beyond range).
  const double factor = std::strtod(std::string(text).c_str(), nullptr);
  if (!(factor > 0) || !std::isfinite(factor)) return std::nullopt;
  return factor;
}

void CheckPacing(const Pace& pace, double defaultPollsPerSecond, const uint8_t* data,
                 std::size_t size) {
  using Clock = PollPacer::Clock;
  using std::chrono::microseconds;
  const double pollsPerSecond = pace.PollsPerSecond(defaultPollsPerSecond);
  const double kLongest = std::chrono::duration<double>(PollPacer::kLongestSchedule).count();
  const Clock::time_point start{std::chrono::hours(1000)};
  PollPacer pacer(PollPacer::Options{pollsPerSecond}, start);
  Clock::time_point now = start;
  uint64_t polls = 0;
  // Each input byte: the cost of the next steps, 0 to 255 microseconds a poll, for 64 polls.
  for (std::size_t i = 0; i < size; ++i) {
    for (int k = 0; k < 64; ++k) {
      ++polls;
      now += microseconds(data[i]);
      if (!pacer.Count()) continue;
      const PollPacer::Turn turn = pacer.At(now);
      if (turn.holdUntil > now) {
        FUZZ_CHECK(pacer.paced(), "an unpaced program held");
        // A hold never goes beyond the time that all the polls so far take at the pace, nor
        // beyond the longest schedule.
        const double holdSeconds = std::chrono::duration<double>(turn.holdUntil - now).count();
        FUZZ_CHECK(holdSeconds <= std::min(double(polls) / pollsPerSecond, kLongest) + 1e-3,
                   "a hold of " + std::to_string(holdSeconds) + " s after " +
                       std::to_string(polls) + " polls at " + std::to_string(pollsPerSecond) +
                       " a second");
        now = turn.holdUntil;
      }
    }
  }
  if (!pacer.paced() || polls == 0) return;
  // On average no faster than the pace, give or take the burst of one clock read and its frame;
  // a pace slower than the longest schedule is still held that long.
  const double seconds = std::chrono::duration<double>(now - start).count();
  const double slack = PollPacer::kMaxStride + pollsPerSecond * 0.02;
  const double atLeast = std::min(std::max(double(polls) - slack, 1.0) / pollsPerSecond, kLongest);
  FUZZ_CHECK(seconds >= atLeast - 1e-3, std::to_string(polls) + " polls in " +
                                            std::to_string(seconds) + " s at " +
                                            std::to_string(pollsPerSecond) + " a second");
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // The text up to the first NUL is the pace; the byte after it the program's default pace (in
  // hundreds of polls a second); the rest the costs of its steps.
  std::size_t length = 0;
  while (length < size && data[length] != 0) ++length;
  const std::string_view text = fuzz::AsText(data, length);
  const std::optional<Pace> pace = ParsePace(text);
  const std::optional<double> expected = ReferenceFactor(text);
  FUZZ_CHECK(pace.has_value() == expected.has_value(), std::string(text));
  if (!pace) return 0;
  FUZZ_CHECK(pace->full == (*expected == 0), std::string(text));
  if (!pace->full) FUZZ_CHECK(pace->factor == *expected, std::string(text));
  data += length;
  size -= length;
  fuzz::TakeByte(data, size);  // the NUL
  const double defaultPollsPerSecond = 100.0 * fuzz::TakeByte(data, size);
  CheckPacing(*pace, defaultPollsPerSecond, data, std::min<std::size_t>(size, 64));
  return 0;
}
