#include "vampgen/cli/estimate.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>

#include "common/exit_status.hpp"
#include "common/standard_output.hpp"
#include "vampgen/cli/progress_line.hpp"
#include "vampgen/search/band_search.hpp"

namespace vampires::vampgen {

int RunEstimate(const Command& command, std::ostream& out, std::ostream& err) {
  const int digits = command.digits ? *command.digits : *DigitsOfRange(*command.range);
  const SearchPlan plan(digits, SearchRangeOf(command));
  const std::uint64_t total = CandidatePairs(digits, plan.Range());
  // Enough bands to keep every thread busy and to see the range's ends and middle, evenly spaced.
  const std::uint64_t samples =
      std::min<std::uint64_t>(plan.BandCount(), std::max(16, 2 * command.threads));
  std::uint64_t taken = 0;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t tested = 0;
  {
    BandSearch search(plan, {.withTrailingZeros = command.candidates, .threads = command.threads},
                      [&]() -> std::optional<std::uint64_t> {
                        if (taken == samples) return std::nullopt;
                        return (taken++ * 2 + 1) * plan.BandCount() / (2 * samples);
                      });
    while (std::optional<BandResult> band = search.Next()) tested += band->candidates;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double estimate =
      tested > 0 ? seconds * static_cast<double>(total) / static_cast<double>(tested) : seconds;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f",
                seconds > 0 ? static_cast<double>(tested) / seconds / 1e6 : 0.0);
  errno = 0;
  out << "about " << DurationText(estimate) << " for " << digits << " digits";
  if (plan.Range() != WholeDigitRange(digits))
    out << " (products " << plan.Range().low << " to " << plan.Range().high << ")";
  out << " on " << command.threads << (command.threads == 1 ? " thread" : " threads") << ": "
      << total << " candidate pairs at " << rate << " M/s, timed on " << samples << " of "
      << plan.BandCount() << " bands\n";
  return FlushStandardOutput(out, err, "vampgen");
}

}  // namespace vampires::vampgen
