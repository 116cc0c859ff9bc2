#include "vampgen/cli/estimate.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <vector>

#include "common/exit_status.hpp"
#include "common/standard_output.hpp"
#include "vampgen/run/progress_line.hpp"
#include "vampgen/search/band_search.hpp"

namespace vampires::vampgen {

int RunEstimate(const SearchRequest& request, std::ostream& out, std::ostream& err) {
  const int digits = request.digits;
  const SearchPlan plan(digits, request.range);
  const std::uint64_t total = CandidatePairs(digits, plan.Range());
  // Sixteen stretches of bands (each as the search takes it), evenly spaced, to see the range's
  // ends and middle; of each, a slice a thread (of 256 a thread), evenly spaced too (all of a
  // stretch that has fewer).
  const std::uint64_t samples = std::min<std::uint64_t>(plan.BandCount(), 16);
  std::vector<std::uint64_t> bands;
  for (std::uint64_t k = 0; k < samples; ++k) {
    const std::uint64_t start = (k * 2 + 1) * plan.BandCount() / (2 * samples);
    const std::uint64_t next = (k * 2 + 3) * plan.BandCount() / (2 * samples);
    const std::uint64_t end = std::min(start + plan.StretchAt(start), std::max(start + 1, next));
    for (std::uint64_t band = start; band < end; ++band) bands.push_back(band);
  }
  std::size_t taken = 0;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t tested = 0;
  {
    BandSearch search(plan,
                      {.withTrailingZeros = request.candidates,
                       .threads = request.threads,
                       .itemsPerStretch = static_cast<std::uint64_t>(request.threads)},
                      request.kernel,
                      [&]() -> std::optional<std::uint64_t> {
                        if (taken == bands.size()) return std::nullopt;
                        return bands[taken++];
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
  out << " on " << request.threads << (request.threads == 1 ? " thread" : " threads") << ": "
      << total << " candidate pairs at " << rate << " M/s, timed on parts of " << bands.size()
      << " of " << plan.BandCount() << " bands\n";
  return FlushStandardOutput(out, err, "vampgen");
}

}  // namespace vampires::vampgen
