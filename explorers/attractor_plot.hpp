#pragma once
#include <cstdint>

#include "common/console.hpp"
#include "common/data_file_names.hpp"
#include "common/graphics.hpp"
#include "common/text_file.hpp"
#include "explorers/fang_pair_files.hpp"

namespace vampires {

// The point arithmetic of the plot: v (finite) rounded to 40 significant bits, ties away from zero.
double RoundTo40Bits(double v);
// Nearest integer of fang / divisor x scale, each step in the 40-bit format; halves away from zero.
int64_t ScaledFang(int32_t fang, double divisor, double scale);
// ScaledFang of `count` fangs at once, in a loop the compiler computes several lanes at a time;
// a result beyond +-2^30 (far off any screen) is given as that bound.
void ScaleFangs(const int32_t* fangs, int count, double divisor, double scale, int32_t* scaled);
inline constexpr int32_t kScaledFangBound = int32_t{1} << 30;

// The P entry of each explorer. Each object is made at program start (which makes the graphics
// layer ready) and holds what its plot keeps between two picks.
class Explore6Plot {
 public:
  explicit Explore6Plot(Console& con) : graphics_(con) {}
  void Run(Console& con);

 private:
  Graphics graphics_;
  SixDigitTable table_;
};

class Explore8Plot {
 public:
  explicit Explore8Plot(Console& con) : graphics_(con), file_(con, kEightDigitPairsFile) {}
  void Run(Console& con);
  const EightDigitPairs& pairs() const { return pairs_; }

 private:
  Graphics graphics_;
  TextFile file_;
  EightDigitPairs pairs_;
};

class Explore10Plot {
 public:
  explicit Explore10Plot(Console& con) : graphics_(con), file_(con, kTenDigitPairsFile) {}
  void Run(Console& con);

 private:
  Graphics graphics_;
  TextFile file_;
};

}  // namespace vampires
