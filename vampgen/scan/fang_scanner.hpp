#pragma once
// The inner search: every candidate b of one first fang a, tested by digit signatures.
#include <array>
#include <cstdint>
#include <vector>

#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/fang_pair.hpp"
#include "vampgen/scan/low_group_scan.hpp"
#include "vampgen/scan/scan_kernel.hpp"

namespace vampires::vampgen {

// The confirmed pairs of a piece of work: whole pairs for listings, only products for counts
// (a third of the memory).
struct Hits {
  bool keepPairs = false;
  std::vector<FangPair> pairs;
  std::vector<std::uint64_t> products;
  void Clear() {
    pairs.clear();
    products.clear();
  }
};

class Scanner {
 public:
  // `kernel` must run here; below 12 digits it steps the groups as StepsWithCarryFlag says.
  Scanner(int digits, bool withTrailingZeros, ScanKernel kernel);

  // Tests every b of `range` against the first fang a, adding confirmed pairs to `hits`.
  void Scan(std::uint64_t a, BRange range, Hits& hits) const;

  // Whether the search goes by first fangs that share their low four digits (ScanWithLowTable):
  // from 12 digits on, where each such class holds enough first fangs to pay for its table.
  bool UsesLowTables() const { return chunks_ >= 3 && digits_ >= 12; }

  // Scan for a first fang a with the table of a mod 10000.
  void ScanWithLowTable(std::uint64_t a, BRange range, LowGroupScan& scan, Hits& hits) const;

  // Adds the pair a x b to `hits` if its digits rearrange the product's (and, without trailing
  // zeros taken, the fangs do not both end in 0): a candidate the signatures passed, or one found
  // otherwise.
  void Confirm(std::uint64_t a, std::uint64_t b, Hits& hits) const;

  static constexpr std::uint32_t kChunk = 10000;  // one group of four digits

 private:
  template <int C, bool kCarryFlag>
  void ScanChunks(std::uint64_t a, BRange range, Hits& hits) const;

  template <int C>
  void ScanChunksOf(std::uint64_t a, BRange range, Hits& hits) const;

  int digits_;
  int chunks_;
  bool withTrailingZeros_;
  bool carryFlag_;  // step the groups with the carry kernel's instructions
};

}  // namespace vampires::vampgen
