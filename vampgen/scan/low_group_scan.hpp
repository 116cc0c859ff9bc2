#pragma once
// The inner scan of the search from twelve digits on: the first fangs a that share their low four
// digits r = a mod 10000, each against its run of second fangs b = start, start + 9, ...
//
// The product's low group, (r x bl) mod 10^4 for b's low group bl, and whether it carries when the
// product grows by a fixed multiple of a depend on r and bl alone, so one table per r holds them
// (with bl's signature subtracted). The loop keeps only q = floor(a x b / 10^4) as two four-digit
// groups and steps them, the carry coming from the table. q's digits above those two, U =
// floor(q / 10^8), change rarely (every ten thousand candidates or more): they stay fixed through a
// window of candidates and enter the signature once per window, so a candidate costs two look-ups
// at 12, 14 and 16 digits alike. Two candidates go side by side, since the carry from one step to
// the next is a chain of dependent instructions. Where the processor has AVX-512, the loop of
// low_group_scan_avx512.hpp takes 32 candidates at a time instead.
#include <cstdint>
#include <span>
#include <vector>

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {

class LowGroupScan {
 public:
  enum class Kernel {
    kAvx512,    // 32 candidates at a time (low_group_scan_avx512.hpp), where the processor has it
    kFlags,     // x86-64: the carry between groups in the carry flag (elsewhere as kPortable)
    kPortable,  // plain C++, the form for other machines; also for tests on this one
  };
  static bool Runs(Kernel kernel);
  static Kernel BestKernel();

  // `kernel` must be one that Runs.
  explicit LowGroupScan(Kernel kernel = BestKernel());

  // Builds the table for the first fangs a = residue (mod 10^4).
  void SetResidue(std::uint32_t residue);

  // The b = start + 9k (k < count) whose digits, by signature, with a's might rearrange a x b's:
  // every true pair among them, and about one in 65536 of the rest, to be confirmed. a must be of
  // the residue set, of at most eight digits, and a x b below 10^16. Valid until the next call.
  std::span<const std::uint64_t> Matches(std::uint64_t a, std::uint64_t start, std::uint64_t count);

 private:
  // Entries stored by bl mod 9, then bl / 9, so that the steps of 9 of one run of b read the table
  // in sequence; the padding lets the loops read past a run's end.
  static constexpr std::uint32_t kRowLength = (kGroup + 8) / 9;
  static constexpr std::uint32_t kPadding = 32;
  static constexpr std::uint32_t IndexOf(std::uint64_t bl) {
    return static_cast<std::uint32_t>(bl % 9 * kRowLength + bl / 9);
  }

  void MatchWindows(std::uint64_t a, std::uint64_t start, std::uint64_t count);
  // Candidate by candidate from the product itself, for the few where a window's vector loop
  // cannot start.
  void MatchDirectly(std::uint64_t a, std::uint64_t start, std::uint32_t count);
  // bl's signature at each bl's place in the table.
  static const std::vector<Signature>& RowSignatures();

  Kernel kernel_;
  // Per bl: the signature of (r x bl) mod 10^4 less bl's (low 16 bits); bit 16 clear when that
  // low group carries as the product grows by 18a (two candidates on).
  std::vector<std::uint32_t> table_;
  // For kAvx512 instead, in the same order: the low 16 bits of table_, and floor(r x bl / 10^4) as
  // two two-digit pieces (low byte first).
  std::vector<Signature> lowSignatures_;
  std::vector<std::uint16_t> highPieces_;
  std::vector<std::uint64_t> matches_;
};

}  // namespace vampires::vampgen
