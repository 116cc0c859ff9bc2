#include "vampgen/cli/estimate.hpp"

#include <cerrno>
#include <algorithm>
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
  // ends and middle; of each, some of its slices, evenly spaced too.
  const std::uint64_t samples = std::min<std::uint64_t>(plan.BandCount(), 16);
  std::vector<std::uint64_t> bands;
  for (std::uint64_t k = 0; k < samples; ++k) {
    const std::uint64_t start = (k * 2 + 1) * plan.BandCount() / (2 * samples);
    const std::uint64_t next = (k * 2 + 3) * plan.BandCount() / (2 * samples);
    const std::uint64_t end = std::min(start + plan.StretchAt(start), std::max(start + 1, next));
    for (std::uint64_t band = start; band < end; ++band) bands.push_back(band);
  }
  // The sample is timed as the search runs it, all threads busy; a slice a thread of each stretch
  // to begin with, more until the sample takes long enough to time (kEnough) or is the whole work,
  // as it soon is for small work, which is then simply timed. Too small a sample keeps the
  // threads waiting on one another at each stretch's end, which the whole search does not.
  constexpr double kEnough = 1.0;  // seconds
  const auto threads = static_cast<std::uint64_t>(std::max(1, request.threads));
  std::uint64_t slices = threads;
  double seconds = 0;
  std::uint64_t tested = 0;
  for (;;) {
    std::size_t taken = 0;
    tested = 0;
    const auto start = std::chrono::steady_clock::now();
    {
      BandSearch search(plan,
                        {.withTrailingZeros = request.candidates,
                         .threads = request.threads,
                         .itemsPerStretch = slices},
                        request.kernel,
                        [&]() -> std::optional<std::uint64_t> {
                          if (taken == bands.size()) return std::nullopt;
                          return bands[taken++];
                        });
      while (std::optional<BandResult> band = search.Next()) tested += band->candidates;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A sample of all the slices of every stretch is the whole range's work: nothing to scale.
    if (seconds >= kEnough || tested >= total || slices >= BandSearchOptions::kSampleSlicesPerThread * threads) break;
    slices = std::min(BandSearchOptions::kSampleSlicesPerThread * threads,
                      slices * static_cast<std::uint64_t>(std::clamp(kEnough / seconds, 2.0, 16.0)));
  }
  const double estimate =
      tested > 0 ? seconds * static_cast<double>(total) / static_cast<double>(tested) : seconds;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f",
                seconds > 0 ? static_cast<double>(tested) / seconds / 1e6 : 0.0);
  errno = 0;
  const bool whole = tested >= total;
  // A sample of a second or more, its threads as busy as in the whole search, came within a
  // quarter of the whole run on 1, 4 and 15 threads, from 10 digits to whole lengths of 14.
  out << "about " << DurationText(estimate) << (whole ? "" : " (give or take 25 %)") << " for "
      << digits << " digits";
  if (plan.Range() != WholeDigitRange(digits))
    out << " (products " << plan.Range().low << " to " << plan.Range().high << ")";
  out << " on " << request.threads << (request.threads == 1 ? " thread" : " threads") << ": "
      << total << " candidate pairs at " << rate << " M/s, ";
  if (whole) {
    out << "timed on the whole search\n";
  } else {
    out << "timed on parts of " << bands.size() << " of " << plan.BandCount() << " bands\n";
  }
  return FlushStandardOutput(out, err, "vampgen");
}

}  // namespace vampires::vampgen
