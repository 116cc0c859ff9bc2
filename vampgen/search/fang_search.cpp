/*
 * Turns a threaded band search into three results: pairs streamed to a sink, pairs collected in a
 * vector, or bare counts. These go through one loop that names the plan's bands in ascending order
 * and takes each result back in that order on the calling thread. Single numbers skip the bands
 * and threads and are factored instead.
 */
#include "vampgen/search/fang_search.hpp"

#include <algorithm>

#include "vampgen/search/band_search.hpp"
#include "vampgen/search/divisor_pairs.hpp"

namespace vampires::vampgen {
namespace {

// Every band of the options' range in order, through `onBand`, on the calling thread.
std::uint64_t SearchBands(const SearchOptions& options, ScanKernel kernel, bool keepPairs,
                          const std::function<void(BandResult&)>& onBand) {
  const SearchPlan plan(options.digits, options.range.value_or(WholeDigitRange(options.digits)));
  const std::uint64_t total = options.progress ? CandidatePairs(plan.Digits(), plan.Range()) : 0;
  // Declared before the search because its constructor already asks for bands; only the calling
  // thread touches it, so it needs no lock.
  std::uint64_t next = 0;
  BandSearch search(plan,
                    {.withTrailingZeros = options.withTrailingZeros,
                     .keepPairs = keepPairs,
                     .threads = options.threads},
                    kernel, [&]() -> std::optional<std::uint64_t> {
                      if (next == plan.BandCount()) return std::nullopt;
                      return next++;
                    });
  std::uint64_t tested = 0;
  const auto tick = [&] {
    options.progress(search.CandidatesTested(), total);
    // Returning false would make Next give up, and the loop would take that for the end of the
    // bands.
    return true;
  };
  while (std::optional<BandResult> band =
             search.Next(options.progress ? std::function<bool()>(tick) : nullptr)) {
    tested += band->candidates;
    onBand(*band);
  }
  if (options.progress) options.progress(tested, total);
  return tested;
}

}  // namespace

std::uint64_t SearchFangPairs(const SearchOptions& options, ScanKernel kernel,
                              const std::function<void(std::span<const FangPair>)>& sink) {
  return SearchBands(options, kernel, true, [&](BandResult& band) {
    // The span points into this band's list, which is gone once the next band is fetched.
    if (!band.list.empty()) sink(band.list);
  });
}

std::vector<FangPair> FindFangPairs(const SearchOptions& options, ScanKernel kernel) {
  std::vector<FangPair> all;
  SearchFangPairs(options, kernel, [&](std::span<const FangPair> run) {
    all.insert(all.end(), run.begin(), run.end());
  });
  return all;
}

SearchCounts CountFangPairs(const SearchOptions& options, ScanKernel kernel) {
  SearchCounts counts;
  SearchBands(options, kernel, false, [&](BandResult& band) {
    // Bands do not share a product, so their distinct counts add up.
    counts.numbers += band.numbers;
    counts.pairs += band.pairs;
  });
  return counts;
}

namespace {

int DigitCount(std::uint64_t value) {
  int digits = 0;
  for (; value > 0; value /= 10) ++digits;
  return digits;
}

}  // namespace

std::vector<FangPair> FangsOf(std::uint64_t number, bool withTrailingZeros) {
  std::vector<FangPair> pairs;
  const int digits = DigitCount(number);
  if (digits == 0 || digits % 2 != 0) return pairs;
  // Only pairs of a's partner residue can rearrange the digits, as in the search.
  for (const FangPair& p : CandidateDivisorPairs(number, FangBoundsOf(digits))) {
    if (!withTrailingZeros && BothEndInZero(p.first, p.second)) continue;
    // The residue test is necessary but not sufficient: 1260 = 30 x 42 passes it (residues 3 and
    // 6) yet fails here, while 21 x 60 is kept.
    if (IsDigitRearrangement(p.first, p.second, number)) pairs.push_back(p);
  }
  return pairs;
}

}  // namespace vampires::vampgen
