// The attractor plot: the 40-bit point arithmetic, pixels, frame, labels and captions of the three
// explorers, and the end of "vamp10gh.txt".
#include "explorers/attractor_plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explorers/explorer_programs.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::RunScripted;
using testing::ScopedWorkDir;
using Pixel = std::pair<int, int>;

// The point arithmetic done exactly in a binary format of 40 significant bits: fang / divisor and
// then x scale, each rounded to nearest with ties away from zero, then the nearest integer.
int64_t Exact40BitScaled(int64_t fang, int64_t divisor, int64_t scale) {
  if (fang == 0) return 0;
  using Wide = unsigned __int128;
  // quotient = q x 2^-k with 2^39 <= q <= 2^40
  int k = 0;
  while ((Wide(fang) << k) < (Wide(divisor) << 39)) ++k;
  while ((Wide(fang) << k) >= (Wide(divisor) << 40)) --k;
  const Wide q = ((Wide(fang) << k) * 2 + divisor) / (Wide(divisor) * 2);
  // product = p x 2^(s-k), p of 40 bits
  Wide p = q * scale;
  int s = 0;
  while ((p >> s) >= (Wide(1) << 40)) ++s;
  if (s > 0) p = (p + (Wide(1) << (s - 1))) >> s;
  const int e = k - s;  // product = p x 2^-e
  if (e <= 0) return static_cast<int64_t>(p << -e);
  return static_cast<int64_t>((p + (Wide(1) << (e - 1))) >> e);
}

TEST(PointArithmeticTest, MatchesThe40BitFormatForEveryFangOnTheScale) {
  for (int divisor : {1000, 10000, 100000})
    for (int scale : {600, 460})
      for (int fang = 0; fang <= divisor; ++fang)
        ASSERT_EQ(ScaledFang(fang, divisor, scale), Exact40BitScaled(fang, divisor, scale))
            << fang << " / " << divisor << " x " << scale;
}

TEST(PointArithmeticTest, KnownPositions) {
  const struct {
    int fang, divisor, scale;
    int64_t scaled;
  } cases[] = {
      {135, 1000, 600, 81},
      {801, 1000, 460, 368},
      {100, 1000, 600, 60},
      {999, 1000, 600, 599},
      {100, 1000, 460, 46},
      {999, 1000, 460, 460},
      {375, 1000, 460, 173},
      {525, 1000, 460, 241},
      {1034, 10000, 600, 62},
      {9851, 10000, 460, 453},
      {1875, 10000, 600, 113},
      {3750, 10000, 460, 173},
      {99999, 100000, 600, 600},
      {99999, 100000, 460, 460},
      {0, 100000, 600, 0},
      {-375, 1000, 460, -173},
      {2147483647, 1000, 600, 1288490188},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaledFang(c.fang, c.divisor, c.scale), c.scaled)
        << c.fang << " / " << c.divisor << " x " << c.scale;
  EXPECT_EQ(RoundTo40Bits(1.0 + 0x1p-40), 1.0 + 0x1p-39);  // a tie goes away from zero
  EXPECT_EQ(RoundTo40Bits(-(1.0 + 0x1p-40)), -(1.0 + 0x1p-39));
  EXPECT_EQ(RoundTo40Bits(1.0 + 0x1p-41), 1.0);
}

TEST(PointArithmeticTest, ManyAtOnceMatchesOneAtATime) {
  std::vector<int32_t> fangs = {INT32_MIN, INT32_MIN + 1, INT32_MAX, -1, 0, 1};
  for (int32_t fang = -100000; fang <= 100000; ++fang) fangs.push_back(fang);
  for (int32_t step = 1; step < (1 << 30) / 8; step = step * 3 + 1)
    for (int32_t sign : {-1, 1}) fangs.push_back(sign * step);
  // Around the bound of the many-at-once results, for the widest scale of the smallest divisor.
  for (int32_t fang = 1789560; fang <= 1789580; ++fang) fangs.push_back(fang);
  std::vector<int32_t> scaled(fangs.size());
  for (int divisor : {1000, 10000, 100000})
    for (int scale : {600, 460}) {
      ScaleFangs(fangs.data(), static_cast<int>(fangs.size()), divisor, scale, scaled.data());
      for (std::size_t i = 0; i < fangs.size(); ++i) {
        const int64_t one = ScaledFang(fangs[i], divisor, scale);
        const int64_t bounded = std::clamp<int64_t>(one, -kScaledFangBound, kScaledFangBound);
        ASSERT_EQ(scaled[i], bounded) << fangs[i] << " / " << divisor << " x " << scale;
      }
    }
}

std::set<Pixel> PixelsOf(const Framebuffer& fb, int colour) {
  std::set<Pixel> found;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      if (fb.At(x, y) == colour) found.emplace(x, y);
  return found;
}

// The framebuffer of the first graphics screen of a run.
const Framebuffer& PlotOf(const testing::ScriptedResult& result) {
  for (const auto& screen : result.screens)
    if (screen.graphics) return *screen.framebuffer;
  ADD_FAILURE() << "no graphics screen";
  static const Framebuffer none;
  return none;
}

std::vector<PlacedText> ExpectedTexts(std::vector<std::string> left,
                                      std::vector<std::string> bottom, std::string last, int lastX,
                                      int captionX, std::vector<std::string> captions) {
  std::vector<PlacedText> texts;
  const int leftY[4] = {5, 113, 227, 342};
  for (int i = 0; i < 4; ++i) texts.push_back({0, leftY[i], 15, left[i]});
  texts.push_back({10, 455, 15, "0"});
  texts.push_back({25, 470, 15, "0"});
  const int bottomX[3] = {163, 313, 463};
  for (int i = 0; i < 3; ++i) texts.push_back({bottomX[i], 470, 15, bottom[i]});
  texts.push_back({lastX, 470, 15, last});
  texts.push_back({captionX, 350, 15, "\"The Tallomere\""});
  for (std::size_t i = 0; i < captions.size(); ++i)
    texts.push_back({385, 370 + 20 * static_cast<int>(i), 15, captions[i]});
  return texts;
}

void ExpectAxes(const Framebuffer& fb) {
  for (int y = 3; y <= 460; ++y) ASSERT_NE(fb.At(25, y), 0) << "y axis at " << y;
  for (int x = 25; x <= 630; ++x) ASSERT_NE(fb.At(x, 460), 0) << "x axis at " << x;
  EXPECT_EQ(fb.At(25, 2), 0);
  EXPECT_EQ(fb.At(631, 460), 0);
  EXPECT_EQ(fb.At(24, 300), 0);
  EXPECT_EQ(fb.At(300, 461), 0);
}

TEST(Explore6PlotTest, PointsLabelsAndCaptions) {
  ScopedWorkDir dir;
  std::string pairs =
      "135 801\n100 100\n999 999\n500 375\n700 525\n"
      "545 239\n"    // (352,350): a pixel of the caption's first character
      "233 -22\n"    // (165,470): a pixel of the label "250"
      "0 500\n"      // (25,230): on the y axis
      "2000 2000\n"  // beyond the screen, inside 16 bits: nothing changes
      "-5000 -3000\n";
  for (int k = 10; k < 148; ++k) pairs += "135 801\n";
  dir.Write("vamp6gph.dat", pairs);
  const auto result = RunScripted(RunExplore6, "PabcdQx");
  ASSERT_EQ(result.status, 0);
  const Framebuffer& fb = PlotOf(result);
  EXPECT_EQ(PixelsOf(fb, 14),
            (std::set<Pixel>{
                {106, 92}, {85, 414}, {624, 0}, {325, 287}, {445, 219}, {165, 470}, {25, 230}}));
  EXPECT_EQ(fb.At(352, 350), 15);  // captions are written over the points
  ExpectAxes(fb);
  EXPECT_EQ(fb.texts, ExpectedTexts({"1000", "750", "500", "250"}, {"250", "500", "750"}, "1000",
                                    595, 350, {"6 Digit Numbers"}));
  // Back at the menu in text mode afterwards.
  EXPECT_FALSE(result.screens[5].graphics);
  EXPECT_EQ(result.screens[5].text.RowText(5), result.screens[0].text.RowText(5));
}

TEST(Explore8PlotTest, PointsAndAnEmptyTableDrawsOnlyTheFrame) {
  ScopedWorkDir dir;
  dir.Write("vamp8gph.dat", "1034 9851\n1875 3750\n");
  const auto result = RunScripted(RunExplore8, "PaQx");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(PixelsOf(PlotOf(result), 14), (std::set<Pixel>{{87, 7}, {138, 287}}));
  EXPECT_EQ(PlotOf(result).texts,
            ExpectedTexts({"10000", "7500", "5000", "2500"}, {"2500", "5000", "7500"}, "10000", 595,
                          350, {"8 Digit Numbers"}));

  for (const char* content : {"", "\n"}) {
    dir.Write("vamp8gph.dat", content);
    const auto empty = RunScripted(RunExplore8, "PaQx");
    ASSERT_EQ(empty.status, 0);
    EXPECT_TRUE(PixelsOf(PlotOf(empty), 14).empty());
    ExpectAxes(PlotOf(empty));
    EXPECT_EQ(PlotOf(empty).texts.size(), 12u);
  }
}

TEST(Explore10PlotTest, EveryPairOfTheFileAndNoPhantomPointFromTheFinalLineEnd) {
  ScopedWorkDir dir;
  for (const char* ending : {"\n", "\r\n", "", "\n\x1a"}) {
    dir.Write("vamp10gh.txt", std::string("99999 99999\n50000 50000") + ending);
    const auto result = RunScripted(RunExplore10, "PaQx");
    ASSERT_EQ(result.status, 0);
    const Framebuffer& fb = PlotOf(result);
    EXPECT_EQ(PixelsOf(fb, 14), (std::set<Pixel>{{625, 0}, {325, 230}}));
    EXPECT_EQ(fb.At(25, 460), 15);
    ExpectAxes(fb);
    EXPECT_EQ(fb.texts,
              ExpectedTexts({"100000", "75000", "50000", "25000"}, {"25000", "50000", "75000"},
                            "100000", 592, 355, {"10 Digit Numbers", "(108,625 points)"}));
  }
  dir.Write("vamp10gh.txt", "0 0\n");
  EXPECT_EQ(PlotOf(RunScripted(RunExplore10, "PaQx")).At(25, 460), 14);
}

TEST(Explore10PlotTest, MissingFileSaysSoOverTheMenuWithoutGraphics) {
  ScopedWorkDir dir;
  const auto result = RunScripted(RunExplore10, "PaQx");
  ASSERT_EQ(result.status, 0);
  for (const auto& screen : result.screens) EXPECT_FALSE(screen.graphics);
  EXPECT_TRUE(CellsAre(result.screens[1].text, 16, 18,
                       " The data file \"vamp10gh.txt\" is not found  <Enter>", 0x7E));
}

// explore10's plot picked at once, keeping the framebuffer as it stands when the program ends.
testing::ScriptedResult RunExplore10PlotKeepingFramebuffer(Framebuffer& partial) {
  return RunScripted(
      [&](Console& con) {
        try {
          RunExplore10(con);
        } catch (const ProgramEnd&) {
          partial = con.display().graphics;
          throw;
        }
      },
      "P");
}

TEST(Explore10PlotTest, BadDataStopsThePlotPartlyDrawn) {
  const struct {
    const char* content;
    int status;
  } cases[] = {
      {"50000 50000\n99999999 5\n", 201},  // x beyond the signed 16-bit range
      {"50000 50000\n5 -99999999\n", 201},
      {"50000 50000\n12x 5\n", 106},
  };
  for (const auto& c : cases) {
    ScopedWorkDir dir;
    dir.Write("vamp10gh.txt", c.content);
    Framebuffer partial;
    const auto result = RunExplore10PlotKeepingFramebuffer(partial);
    EXPECT_EQ(result.status, c.status) << c.content;
    EXPECT_EQ(PixelsOf(partial, 14), (std::set<Pixel>{{325, 230}})) << c.content;
    EXPECT_EQ(partial.texts.size(), 10u) << "the frame stands, the captions are not written yet";
    EXPECT_NE(result.message.find("Runtime error " + std::to_string(c.status) + " at "),
              std::string::npos)
        << result.message;
  }
}

// A file far longer than the reader's buffer: every pair drawn where one at a time puts it, and a
// bad pair deep in the file finds exactly the pairs before it drawn, and is named.
TEST(Explore10PlotTest, LongFileBadPairDeepInsideFindsEveryEarlierPointDrawn) {
  constexpr int kGoodPairs = 20000;
  std::string good;
  std::set<Pixel> expected;
  uint32_t seed = 12345;
  const char* separators[] = {" ", "\n", "\r\n", "\t\t"};
  for (int i = 0; i < kGoodPairs; ++i) {
    seed = seed * 1103515245 + 12345;
    const int32_t a = 10000 + static_cast<int32_t>(seed % 90000);
    seed = seed * 1103515245 + 12345;
    const int32_t b = 10000 + static_cast<int32_t>(seed % 90000);
    good += std::to_string(a) + separators[i % 4] + std::to_string(b) + "\n";
    expected.emplace(25 + ScaledFang(a, 100000, 600), 460 - ScaledFang(b, 100000, 460));
  }
  const struct {
    const char* badPair;
    int status;
    const char* place;
  } cases[] = {
      {"99999999 5\n", 201, "fang pair 20001 (99999999, 5)"},
      {"5 -99999999\n", 201, "fang pair 20001 (5, -99999999)"},
      // Half the pairs above are split over two lines.
      {"12x 5\n", 106, "vamp10gh.txt line 30001"},
      {"5 12x\n", 106, "vamp10gh.txt line 30001"},
  };
  for (const auto& c : cases) {
    ScopedWorkDir dir;
    dir.Write("vamp10gh.txt", good + c.badPair + "50000 50000\n");
    Framebuffer partial;
    const auto result = RunExplore10PlotKeepingFramebuffer(partial);
    EXPECT_EQ(result.status, c.status) << c.badPair;
    EXPECT_EQ(PixelsOf(partial, 14), expected) << c.badPair;
    EXPECT_NE(result.message.find(c.place), std::string::npos) << result.message;
  }
}

TEST(Explore6PlotTest, PointBeyond16BitsIsTheRangeError) {
  ScopedWorkDir dir;
  dir.Write("vamp6gph.dat", "60000 1\n");  // x = 25 + 36000
  const auto result = RunScripted(RunExplore6, "Pabc");
  EXPECT_EQ(result.status, 201);
}

// The plots of the data files that come with the programs, where the build has written them.
std::filesystem::path RunDirFile(const char* name) {
  return std::filesystem::path(VAMPIRES_RUN_DIR) / name;
}

TEST(RealDataPlotTest, TenDigitPairsAllFallOnTheFrame) {
  const auto source = RunDirFile("vamp10gh.txt");
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not there yet";
  ScopedWorkDir dir;
  std::filesystem::copy_file(source, "vamp10gh.txt");
  const auto result = RunScripted(RunExplore10, "PaQx");
  ASSERT_EQ(result.status, 0);
  const Framebuffer& fb = PlotOf(result);
  // Every fang has five digits and a first fang is at most its second: the points lie within the
  // frame, above its diagonal.
  const auto points = PixelsOf(fb, 14);
  EXPECT_GT(points.size(), 20000u);
  for (auto [x, y] : points) {
    EXPECT_GE(x, 25 + 60);
    EXPECT_LE(x, 625);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 460 - 46);
  }
  EXPECT_EQ(fb.At(25, 460), 15);
}

TEST(RealDataPlotTest, EightDigitFileHolds3243Pairs) {
  const auto source = RunDirFile("vamp8gph.dat");
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not there yet";
  ScopedWorkDir dir;
  std::filesystem::copy_file(source, "vamp8gph.dat");
  const auto result = RunScripted(
      [](Console& con) {
        Explore8Plot plot(con);
        plot.Run(con);
        EXPECT_EQ(plot.pairs().pairCount, 3243);
      },
      "a");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace vampires
