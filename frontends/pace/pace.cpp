#include "frontends/pace/pace.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vampires {

double Pace::PollsPerSecond(double defaultPollsPerSecond) const {
  if (full || defaultPollsPerSecond <= 0) return 0;
  return defaultPollsPerSecond * factor;
}

std::optional<Pace> ParsePace(std::string_view text) {
  if (text == "full") return Pace{true, 1.0};
  // strtod accepts what a user types for a number; the whole text must be one.
  const std::string copy(text);
  if (copy.empty() || copy.find_first_not_of("0123456789.") != std::string::npos)
    return std::nullopt;
  char* end = nullptr;
  const double factor = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(factor) || factor <= 0)
    return std::nullopt;
  return Pace{false, factor};
}

}  // namespace vampires
