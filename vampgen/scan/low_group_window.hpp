#pragma once
// What LowGroupScan's kernels share: the layout of a residue's table, one window of a first fang's
// candidates, and the interface each kernel (avx512vbmi, avx512, avx2, neon, carry, portable)
// implements.
#include <cstdint>
#include <memory>
#include <vector>

#include "vampgen/scan/group_signatures.hpp"

namespace vampires::vampgen {

// A residue's table holds an entry per low group bl of b, stored by bl mod 9, then bl / 9, so that
// the steps of 9 of one run of b read it in sequence; the padding lets the loops read past a run's
// end.
inline constexpr std::uint32_t kRowLength = (kGroup + 8) / 9;
inline constexpr std::uint32_t kRowPadding = 32;
inline constexpr std::uint32_t kTableLength = 9 * kRowLength + kRowPadding;
constexpr std::uint32_t RowIndexOf(std::uint64_t bl) {
  return static_cast<std::uint32_t>(bl % 9 * kRowLength + bl / 9);
}
// bl's signature at each bl's place in a table.
const std::vector<Signature>& RowSignatures();

// The four-digit groups of q = floor(a x b / 10^4) that the loops hold: two up to 16-digit products
// (nine-digit fangs would make U change every hundred candidates or so), three at 18 digits.
constexpr int QGroupsOf(int digits) { return digits > 16 ? 3 : 2; }
// The values of q in one window: 10^(4 x groups).
constexpr std::uint64_t WindowWidth(int groups) {
  return groups == 3 ? 1000000000000ull : 100000000ull;
}

// One window of a first fang a's candidates b = firstB + 9k (k < count): b's low group bl does not
// wrap, so b's other digits stay, and neither do q's digits above the loop's groups,
// U = floor(q / WindowWidth(groups)). A kernel that TakesWholeRuns takes a first fang's whole run
// as one window, past wraps of bl and changes of U, its base and target those of firstB.
struct Window {
  std::uint64_t a = 0;
  std::uint64_t firstB = 0;
  std::uint32_t count = 0;
  std::uint32_t row = 0;   // RowIndexOf(firstB mod 10^4): where the candidates' entries start
  std::uint64_t base = 0;  // U x WindowWidth(groups)
  // What the signatures of the product's low group less bl's and of q's groups add up to for a
  // candidate that may be a pair, with b's digits above bl those of firstB.
  Signature target = 0;
  int groups = 2;                                   // q's groups in the loop: QGroupsOf(digits)
  SignatureSums sums = SignatureSums::SixteenBits;  // the kernel's (WindowKernel::Sums)
};

// The signature of b's digits above its low group bl (b / 10^4), as a second fang of `groups`
// groups: one group up to 16 digits, two at 18; `signatures` are those of `sums`.
inline Signature HighSignature(const GroupSignatureTable& signatures, std::uint64_t bh, int groups,
                               SignatureSums sums) {
  Signature signature = signatures[bh % kGroup];
  if (groups == 3) signature = AddSignatures(sums, signature, signatures[bh / kGroup]);
  return signature;
}

// A kernel: the table of a residue, and the loop over one window.
class WindowKernel {
 public:
  virtual ~WindowKernel() = default;
  // How the kernel adds signatures up; the windows' targets are in its sums.
  virtual SignatureSums Sums() const { return SignatureSums::SixteenBits; }
  // Whether a window may be a whole run, past wraps of b's low group and changes of U.
  virtual bool TakesWholeRuns() const { return false; }
  // Builds the table for the first fangs a = residue (mod 10^4).
  virtual void SetResidue(std::uint32_t residue) = 0;
  // What depends on the first fang alone, before its windows.
  virtual void StartFang(std::uint64_t a) = 0;
  // Appends the b of every candidate of the window whose signatures match, in order.
  virtual void Scan(const Window& window, std::vector<std::uint64_t>& matches) = 0;
};

// The sum a kernel compares with the window's target, for the candidate b of the window: the
// signature of the product's low group less bl's, plus those of the groups of q - U x width (U of
// b), plus what b's digits above bl lack of firstB's and b's U has over firstB's (nothing unless
// the window runs past a wrap or a change of U).
Signature WindowSum(const Window& window, std::uint64_t b);

// The first `count` candidates of the window one by one, each from its product (WindowSum).
void MatchDirectly(const Window& window, std::uint32_t count, std::vector<std::uint64_t>& matches);

}  // namespace vampires::vampgen
