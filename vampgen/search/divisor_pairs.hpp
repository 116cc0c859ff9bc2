#pragma once
// The fang pairs of single products found by factoring them: for a range of products much
// narrower than its run of first fangs, factoring each product costs far less than trying every
// first fang (a one-number range at 18 digits has some 2 x 10^8 of them).
#include <cstdint>
#include <vector>

#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_pair.hpp"

namespace vampires::vampgen {

// The prime factors of n (n >= 2), with multiplicity, in no particular order.
std::vector<std::uint64_t> PrimeFactors(std::uint64_t n);

// The candidate pairs of `product` as the search counts them: a <= b, both within `fangs`,
// a x b = product, b in a's partner residue class modulo 9. In ascending order of a.
std::vector<FangPair> CandidateDivisorPairs(std::uint64_t product, FangBounds fangs);

// Whether factoring the products of [low, high) one by one costs less than trying every first
// fang of the range: the range holds far fewer products than first fangs.
bool FactoringPays(FangBounds fangs, std::uint64_t low, std::uint64_t high);

}  // namespace vampires::vampgen
