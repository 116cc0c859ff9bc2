#pragma once
// The plain fang-pair search, an oracle for vampgen's: every pair a <= b tried, each product's
// digits and the fangs' digits sorted and compared. Shares nothing with the search it checks but
// the FangPair record.
#include <vector>

#include "vampgen/search/fang_search.hpp"

namespace vampires::testing {

// Every pair of `digits`/2-digit fangs a <= b with a `digits`-digit product whose digits they
// rearrange (not both ending in 0 unless `withTrailingZeros`), ordered by product, then a.
std::vector<vampgen::FangPair> FindFangPairsPlainly(int digits, bool withTrailingZeros = false);

// The same for the products in [low, high) alone, all of `digits` digits: every a <= b tried
// whose product can lie there.
std::vector<vampgen::FangPair> FindFangPairsPlainlyIn(int digits, std::uint64_t low,
                                                      std::uint64_t high,
                                                      bool withTrailingZeros = false);

}  // namespace vampires::testing
