#pragma once
#include <optional>
#include <string_view>

namespace vampires {

// How fast a program runs: as fast as the machine goes, or its own default pace (the one a person
// can follow) times a factor, 2 twice as fast, 0.5 half.
struct Pace {
  bool full = false;
  double factor = 1.0;

  // Keyboard polls a second for a program whose default is `defaultPollsPerSecond`; 0: no limit.
  double PollsPerSecond(double defaultPollsPerSecond) const;
};

// "full" or a positive number such as "2" or "0.5"; nothing for anything else.
std::optional<Pace> ParsePace(std::string_view text);
// What a usage error says the pace may be.
inline constexpr std::string_view kPaceValues = "'full' or a positive number such as 2 or 0.5";

}  // namespace vampires
