#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_pair.hpp"
#include "vampgen/scan/scan_kernel.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {

struct SearchOptions {
  int digits = 0;                     // 2N: the product's digit count, even, kMinDigits..kMaxDigits
  std::optional<ProductRange> range;  // only these products (of `digits` digits); all by default
  bool withTrailingZeros = false;     // also keep pairs whose fangs both end in 0
  int threads = 1;
  // Called now and then from the calling thread while the search runs: candidate pairs tested so
  // far and in all. Runs of a fraction of a second may never call it.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// Every 2N-digit product of two N-digit fangs a <= b whose digits together rearrange the
// product's, handed to `sink` in runs ordered by product, then first fang. Runs come in
// ascending order and never split one product. Returns the number of candidate pairs tested.
// `kernel` must run here.
std::uint64_t SearchFangPairs(const SearchOptions& options, ScanKernel kernel,
                              const std::function<void(std::span<const FangPair>)>& sink);

// The same search, collected.
std::vector<FangPair> FindFangPairs(const SearchOptions& options, ScanKernel kernel);

struct SearchCounts {
  std::uint64_t numbers = 0;  // distinct products
  std::uint64_t pairs = 0;
};
SearchCounts CountFangPairs(const SearchOptions& options, ScanKernel kernel);

// Every fang pair of one number (any number of digits up to 18), ordered by first fang.
std::vector<FangPair> FangsOf(std::uint64_t number, bool withTrailingZeros = false);

}  // namespace vampires::vampgen
