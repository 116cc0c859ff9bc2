#pragma once
// LowGroupScan's loop 32 candidates at a time, for processors with AVX-512 (F and BW).
//
// For a = ah x 10^4 + r and b = bh x 10^4 + bl, q = floor(a x b / 10^4) = ah x b + r x bh +
// floor(r x bl / 10^4): a term linear in b while bh stays, and one of bl alone that the table
// holds. The lanes keep the linear term as four two-digit pieces in 16-bit lanes, add the table's
// term with decimal carries, and look the pieces' signatures up in registers (a 100-entry table
// held in four vector registers), so no lane waits on another and no memory is read but the table's
// rows.
#include <cstdint>
#include <vector>

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {

inline constexpr int kVectorLanes = 32;

// What depends on a alone: the linear term's growth from lane to lane and from one pass to the
// next, as two-digit pieces, least significant first.
struct VectorSteps {
  std::uint16_t offsets[4][kVectorLanes];  // 9j x multiple for lane j
  std::uint16_t pass[4];                   // 32 x 9 x multiple
};
// For steps of 9 x multiple (9ah of a first fang, or 9r), multiple below 10^4.
VectorSteps VectorStepsOf(std::uint32_t multiple);

// One window: `count` candidates with bh and U fixed.
struct VectorWindow {
  const Signature* lowSignatures;  // per candidate: the product's low group's signature less bl's
  const std::uint16_t*
      highPieces;  // per candidate: floor(r x bl / 10^4) as two pieces, low byte first
  std::uint32_t count;
  std::uint32_t linear;  // the linear term of the first candidate, less U x 10^8: 0 to below 10^8
  Signature target;
  std::uint64_t firstB;
};

bool RunsAvx512();

// The rows of a residue's table for ScanWindowAvx512, in LowGroupScan's order (rows of bl mod 9,
// `rowLength` apart, 32 entries of padding after the last): for each bl, the signature of
// (r x bl) mod 10^4 less bl's (`blSignatures`, in the same order), and floor(r x bl / 10^4) as two
// pieces.
void BuildRowsAvx512(std::uint32_t residue, std::uint32_t rowLength, const Signature* blSignatures,
                     Signature* lowSignatures, std::uint16_t* highPieces);
// Appends the b of every candidate whose signatures match.
void ScanWindowAvx512(const VectorWindow& window, const VectorSteps& steps,
                      std::vector<std::uint64_t>& matches);

}  // namespace vampires::vampgen
