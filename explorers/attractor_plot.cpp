#include "explorers/attractor_plot.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/pc_colours.hpp"
#include "common/read_integer.hpp"
#include "explorers/missing_file_message.hpp"

namespace vampires {
namespace {

constexpr int kOriginX = 25;
constexpr int kOriginY = 460;
constexpr double kWidthScale = 600;
constexpr double kHeightScale = 460;
constexpr int kPointColour = kYellow;

// A double carries 53 significant bits: adding half of the 13 bits to drop, then clearing them,
// rounds the magnitude with ties away from zero; a carry into the exponent is the right result.
inline double RoundedTo40Bits(double v) {
  constexpr uint64_t kDropped = (uint64_t{1} << 13) - 1;
  constexpr uint64_t kSign = uint64_t{1} << 63;
  // memcpy rather than std::bit_cast: the same code, and it builds with libraries that lack
  // bit_cast.
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint64_t magnitude = ((bits & ~kSign) + (uint64_t{1} << 12)) & ~kDropped;
  bits = (bits & kSign) | magnitude;
  double rounded;
  std::memcpy(&rounded, &bits, sizeof rounded);
  return rounded;
}

// fang / divisor x scale, each step in the 40-bit format, moved half a unit away from zero so that
// dropping the fraction gives the nearest integer. Exact for a value of 40 significant bits: adding
// the half cannot round across an integer.
inline double ScaledPlusHalf(int32_t fang, double divisor, double scale) {
  const double product = RoundedTo40Bits(RoundedTo40Bits(fang / divisor) * scale);
  return product + std::copysign(0.5, product);
}

// What differs between the three plots.
struct PlotLayout {
  double divisor;
  const char* leftLabels[4];    // at x 0, y 5, 113, 227, 342
  const char* bottomLabels[3];  // at y 470, x 163, 313, 463
  const char* lastLabel;
  int lastLabelX;
  int captionX;
  const char* digitsCaption;
  const char* countCaption;  // none when null
};

constexpr PlotLayout kLayout6 = {1000,
                                 {"1000", "750", "500", "250"},
                                 {"250", "500", "750"},
                                 "1000",
                                 595,
                                 350,
                                 "6 Digit Numbers",
                                 nullptr};
constexpr PlotLayout kLayout8 = {10000,
                                 {"10000", "7500", "5000", "2500"},
                                 {"2500", "5000", "7500"},
                                 "10000",
                                 595,
                                 350,
                                 "8 Digit Numbers",
                                 nullptr};
constexpr PlotLayout kLayout10 = {100000,
                                  {"100000", "75000", "50000", "25000"},
                                  {"25000", "50000", "75000"},
                                  "100000",
                                  592,
                                  355,
                                  "10 Digit Numbers",
                                  "(108,625 points)"};

// Detects and opens graphics, then draws the axes and their labels.
void DrawFrame(Graphics& graphics, const PlotLayout& layout) {
  int16_t driver = 0;
  int16_t mode = 0;
  graphics.DetectAdapter(driver, mode);
  graphics.Open(driver, mode, "");
  graphics.DrawLine(kOriginX, 3, kOriginX, kOriginY);
  graphics.DrawLine(kOriginX, kOriginY, 630, kOriginY);
  constexpr int kLeftLabelY[4] = {5, 113, 227, 342};
  for (int i = 0; i < 4; ++i) graphics.WriteTextAt(0, kLeftLabelY[i], layout.leftLabels[i]);
  graphics.WriteTextAt(10, 455, "0");
  graphics.WriteTextAt(25, 470, "0");
  constexpr int kBottomLabelX[3] = {163, 313, 463};
  for (int i = 0; i < 3; ++i) graphics.WriteTextAt(kBottomLabelX[i], 470, layout.bottomLabels[i]);
  graphics.WriteTextAt(layout.lastLabelX, 470, layout.lastLabel);
}

[[noreturn, gnu::cold, gnu::noinline]] void PointOutOfRange(Console& con, int32_t a, int32_t b,
                                                            long pairNumber) {
  con.RuntimeError(kErrorRange, "plotting fang pair " + std::to_string(pairNumber) + " (" +
                                    std::to_string(a) + ", " + std::to_string(b) + ")");
}

// One yellow pixel for the pair (a, b); a position beyond 16 bits is the range error.
void DrawPoint(Console& con, Graphics& graphics, const PlotLayout& layout, int32_t a, int32_t b,
               long pairNumber) {
  const int64_t x = kOriginX + ScaledFang(a, layout.divisor, kWidthScale);
  const int64_t y = kOriginY - ScaledFang(b, layout.divisor, kHeightScale);
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) [[unlikely]]
    PointOutOfRange(con, a, b, pairNumber);
  graphics.SetPixel(static_cast<int>(x), static_cast<int>(y), kPointColour);
}

// Pairs read but not yet drawn, so that their positions are computed many at a time. They are
// drawn, in the order of the file, before anything that could end the program, so an error finds
// the same points drawn and gives the same pair number as drawing each pair at once would.
class PendingPoints {
 public:
  PendingPoints(Console& con, Graphics& graphics, const PlotLayout& layout)
      : con_(con), graphics_(graphics), layout_(layout) {}

  void Add(int32_t a, int32_t b) {
    first_[count_] = a;
    second_[count_] = b;
    if (++count_ == kCapacity) Draw();
  }

  void Draw() {
    ScaleFangs(first_, count_, layout_.divisor, kWidthScale, x_);
    ScaleFangs(second_, count_, layout_.divisor, kHeightScale, y_);
    for (int i = 0; i < count_; ++i) {
      const int32_t x = kOriginX + x_[i];
      const int32_t y = kOriginY - y_[i];
      ++pairsDrawn_;
      if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) [[unlikely]]
        PointOutOfRange(con_, first_[i], second_[i], pairsDrawn_);
      graphics_.SetPixel(x, y, kPointColour);
    }
    count_ = 0;
  }

  // One pair drawn at once, after those waiting.
  void DrawNow(int32_t a, int32_t b) {
    Draw();
    DrawPoint(con_, graphics_, layout_, a, b, ++pairsDrawn_);
  }

 private:
  static constexpr int kCapacity = 512;
  Console& con_;
  Graphics& graphics_;
  const PlotLayout& layout_;
  int count_ = 0;
  long pairsDrawn_ = 0;
  int32_t first_[kCapacity];
  int32_t second_[kCapacity];
  int32_t x_[kCapacity];
  int32_t y_[kCapacity];
};

// Writes the captions over the points, waits for a key and goes back to text mode.
void FinishPlot(Console& con, Graphics& graphics, const PlotLayout& layout) {
  graphics.WriteTextAt(layout.captionX, 350, "\"The Tallomere\"");
  graphics.WriteTextAt(385, 370, layout.digitsCaption);
  if (layout.countCaption != nullptr) graphics.WriteTextAt(385, 390, layout.countCaption);
  (void)con.ReadKey();
  graphics.Close();
}

}  // namespace

double RoundTo40Bits(double v) { return RoundedTo40Bits(v); }

int64_t ScaledFang(int32_t fang, double divisor, double scale) {
  return static_cast<int64_t>(ScaledPlusHalf(fang, divisor, scale));
}

void ScaleFangs(const int32_t* fangs, int count, double divisor, double scale, int32_t* scaled) {
  constexpr double kBound = kScaledFangBound;
  for (int i = 0; i < count; ++i) {
    const double nearest = ScaledPlusHalf(fangs[i], divisor, scale);
    // Bounded first, so the conversion is to 32 bits, which every vector unit has.
    const double bounded = nearest < -kBound ? -kBound : (nearest > kBound ? kBound : nearest);
    scaled[i] = static_cast<int32_t>(bounded);
  }
}

void Explore6Plot::Run(Console& con) {
  ReadAndListSixDigitPairs(con, table_);
  DrawFrame(graphics_, kLayout6);
  for (int slot = 1; slot <= kSixDigitPairsRead; ++slot)
    DrawPoint(con, graphics_, kLayout6, table_.firstFangs[slot], table_.secondFangs[slot], slot);
  FinishPlot(con, graphics_, kLayout6);
}

void Explore8Plot::Run(Console& con) {
  ReadEightDigitPairs(con, file_, pairs_);
  DrawFrame(graphics_, kLayout8);
  for (int slot = 1; slot <= pairs_.pairCount; ++slot)
    DrawPoint(con, graphics_, kLayout8, pairs_.table.firstFangs[slot],
              pairs_.table.secondFangs[slot], slot);
  FinishPlot(con, graphics_, kLayout8);
}

void Explore10Plot::Run(Console& con) {
  if (!FileExists(file_)) {
    ShowMissingFileMessage(con, 16, 18, file_.name());
    return;
  }
  DrawFrame(graphics_, kLayout10);
  file_.OpenForReading();
  // A pair is drawn only where a number is left: a line end after the last pair adds no point.
  // Well-formed numbers within the read-ahead bytes take the quick way; whatever else (a refill,
  // the end of the data, a number to be judged) first draws the pairs waiting, then the same
  // reads as one pair at a time.
  PendingPoints points(con, graphics_, kLayout10);
  for (;;) {
    int32_t a = 0;
    int32_t b = 0;
    if (TryReadInteger(file_, a)) {
      if (!TryReadInteger(file_, b)) {
        points.Draw();
        b = ReadInteger(file_);
      }
      points.Add(a, b);
      continue;
    }
    points.Draw();
    if (NoNumberLeft(file_)) break;
    a = ReadInteger(file_);
    b = ReadInteger(file_);
    points.DrawNow(a, b);
  }
  file_.Close();
  FinishPlot(con, graphics_, kLayout10);
}

}  // namespace vampires
