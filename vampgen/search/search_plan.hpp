#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vampires::vampgen {

// Products in [low, high).
struct ProductRange {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const ProductRange&, const ProductRange&) = default;
};

// Every product of `digits` digits: [10^(digits-1), 10^digits).
ProductRange WholeDigitRange(int digits);

// The number of digits of a range's products when they all have the same even count from
// kMinDigits to kMaxDigits; nullopt otherwise (the high bound may be the next power of ten).
std::optional<int> DigitsOfRange(ProductRange range);

// The work of one digit length is cut into bands of products along a fixed grid (one band up to
// ten digits, 8 x 10^(digits-12) from twelve to sixteen, 8 x 10^5 at eighteen), so that the bands
// of any range are pieces of the same grid: a checkpoint or a shard names products, never band
// numbers of its own.
class SearchPlan {
 public:
  SearchPlan(int digits, ProductRange range);

  int Digits() const { return digits_; }
  ProductRange Range() const { return range_; }
  std::uint64_t BandCount() const { return bandCount_; }
  // Band `index` (0 .. BandCount()-1) of the range, in product order.
  ProductRange BandAt(std::uint64_t index) const;
  // The index of the first band whose products are all at least `product`, for products at band
  // boundaries (a resumed run starts there).
  std::optional<std::uint64_t> BandStartingAt(std::uint64_t product) const;
  // How many bands from `index` on (at least one, at most to the end) are best searched as one
  // stretch: enough that each first fang gets a long run of second fangs, since a run costs a
  // set-up of its own. Towards the top of a length, where the first fangs are largest, a band gives
  // each only a few hundred; the results are still handed out band by band.
  std::uint64_t StretchAt(std::uint64_t index) const;

 private:
  int digits_;
  ProductRange range_;
  std::uint64_t gridWidth_ = 1;
  std::uint64_t gridCount_ = 1;
  std::uint64_t firstGrid_ = 0;
  std::uint64_t bandCount_ = 0;
};

// The candidate pairs a x b (N-digit fangs a <= b, b in a's residue class modulo 9) whose product
// lies in `range`: the work of a search, exactly.
std::uint64_t CandidatePairs(int digits, ProductRange range);

// Piece `index` (0-based) of `count` pieces of `range` holding about equal numbers of candidate
// pairs. Integer arithmetic only, so that every machine cuts at the same products.
ProductRange ShardOf(int digits, ProductRange range, std::uint64_t index, std::uint64_t count);

}  // namespace vampires::vampgen
