#pragma once
// What a search run is asked for, every choice settled above it (the range with its shard applied,
// the kernel chosen): the run and its drivers take this, never the command line.
#include <optional>
#include <string>

#include "vampgen/scan/scan_kernel.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {

enum class Output { Count, PairCount, Pairs, Numbers };

// Whether the run writes every pair or number, not only a count.
inline bool IsListing(Output output) {
  return output == Output::Pairs || output == Output::Numbers;
}

struct SearchRequest {
  int digits = 0;
  ProductRange range;  // of `digits` digits: the products searched
  Output output = Output::Count;
  bool candidates = false;  // also take pairs whose fangs both end in 0
  int threads = 1;
  ScanKernel kernel;  // one that runs here; no default, so that every request names it
  std::optional<std::string> checkpoint;
  std::optional<std::string> outputFile;
};

}  // namespace vampires::vampgen
