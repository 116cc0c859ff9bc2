#include "attractor_plot.hpp"

#include <bit>
#include <cmath>
#include <string>

#include "read_integer.hpp"

namespace vampires {
namespace {

constexpr int kOriginX = 25;
constexpr int kOriginY = 460;
constexpr double kWidthScale = 600;
constexpr double kHeightScale = 460;
constexpr int kPointColour = 14;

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

constexpr PlotLayout kLayout6 = {1000,   {"1000", "750", "500", "250"}, {"250", "500", "750"},
                                 "1000", 595,  350, "6 Digit Numbers", nullptr};
constexpr PlotLayout kLayout8 = {10000,   {"10000", "7500", "5000", "2500"}, {"2500", "5000", "7500"},
                                 "10000", 595,   350, "8 Digit Numbers", nullptr};
constexpr PlotLayout kLayout10 = {100000,   {"100000", "75000", "50000", "25000"},
                                  {"25000", "50000", "75000"},
                                  "100000", 592,    355, "10 Digit Numbers", "(108,625 points)"};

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

// Writes the captions over the points, waits for a key and goes back to text mode.
void FinishPlot(Console& con, Graphics& graphics, const PlotLayout& layout) {
  graphics.WriteTextAt(layout.captionX, 350, "\"The Tallomere\"");
  graphics.WriteTextAt(385, 370, layout.digitsCaption);
  if (layout.countCaption != nullptr) graphics.WriteTextAt(385, 390, layout.countCaption);
  (void)con.ReadKey();
  graphics.Close();
}

}  // namespace

double RoundTo40Bits(double v) {
  // A double carries 53 significant bits: adding half of the 13 bits to drop, then clearing them,
  // rounds the magnitude with ties away from zero; a carry into the exponent is the right result.
  constexpr uint64_t kDropped = (uint64_t{1} << 13) - 1;
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const uint64_t sign = bits & (uint64_t{1} << 63);
  const uint64_t magnitude = ((bits & ~sign) + (uint64_t{1} << 12)) & ~kDropped;
  return std::bit_cast<double>(sign | magnitude);
}

int64_t ScaledFang(int32_t fang, double divisor, double scale) {
  const double quotient = RoundTo40Bits(static_cast<double>(fang) / divisor);
  const double product = RoundTo40Bits(quotient * scale);
  // Exact for a value of 40 significant bits: adding the half cannot round across an integer.
  return static_cast<int64_t>(product + std::copysign(0.5, product));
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
    con.SetTextColor(14);
    con.MoveCursor(16, 18);
    con.WriteText(" The data file \"vamp10gh.txt\" is not found  <Enter>");
    con.WriteLineEnd();
    con.SetTextColor(7);
    (void)con.ReadKey();
    return;
  }
  DrawFrame(graphics_, kLayout10);
  file_.OpenForReading();
  // A pair is drawn only where a number is left: a line end after the last pair adds no point.
  long pairNumber = 0;
  while (!NoNumberLeft(file_)) {
    const int32_t a = ReadInteger(file_);
    const int32_t b = ReadInteger(file_);
    DrawPoint(con, graphics_, kLayout10, a, b, ++pairNumber);
  }
  file_.Close();
  FinishPlot(con, graphics_, kLayout10);
}

}  // namespace vampires
