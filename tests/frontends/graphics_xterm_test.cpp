// explore10's plot in a real sixel terminal: xterm as a VT340 on a virtual X display. The program
// finds sixel from xterm's own replies; keys are typed through the X server, and screenshots of
// the display are read back for the plot's pixels. Skipped where xterm, Xvfb, xwd or xdotool is
// missing (Debian packages xterm, xvfb, x11-apps, xdotool).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/font8x8.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/virtual_display.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::OnPath;
using testing::Quote;
using testing::Screenshot;

// Screenshots are slow to take: look again every 50 ms, for up to 30 s.
bool Poll(const std::function<bool()>& condition) { return testing::WaitFor(condition, 30s, 50ms); }

// Sixel colours travel as percentages: a channel may come back a step or two off.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255);
    if (d < -4 || d > 4) return false;
  }
  return true;
}

constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kWhite = 0xFFFFFF;
// The menu's grey background: xterm's own colour 7 (gray90) or the PC's, where it is set so.
bool IsMenuGrey(uint32_t colour) { return Near(colour, 0xE5E5E5) || Near(colour, 0xAAAAAA); }

std::vector<std::pair<int, int>> PixelsNear(const Screenshot& shot, uint32_t colour) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (Near(shot.At(x, y), colour)) found.emplace_back(x, y);
  return found;
}

// The commonest colours of a screenshot with their counts, for a failure's message.
std::string CommonestColours(const std::optional<Screenshot>& shot) {
  if (!shot) return "no screenshot";
  std::map<uint32_t, long> counts;
  for (const uint32_t p : shot->rgb) ++counts[p];
  std::vector<std::pair<long, uint32_t>> sorted;
  for (const auto& [colour, count] : counts) sorted.emplace_back(count, colour);
  std::sort(sorted.rbegin(), sorted.rend());
  std::ostringstream text;
  text << std::hex;
  for (std::size_t i = 0; i < sorted.size() && i < 4; ++i)
    text << (i ? ", " : "") << "#" << sorted[i].second << " " << std::dec << sorted[i].first
         << std::hex;
  return text.str();
}

long MenuGreyPixels(const Screenshot& shot) {
  long count = 0;
  for (uint32_t p : shot.rgb) count += IsMenuGrey(p);
  return count;
}

// Whether `text` shows in white at `scale` (each font pixel a scale x scale block) anywhere in
// the rectangle: legible, its strokes neither merged nor lost.
bool TextShows(const Screenshot& shot, const std::string& text, int scale, int left, int top,
               int right, int bottom) {
  const auto whole = [&](int x0, int y0) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph& glyph = GlyphOf(text[i]);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          const int x = x0 + (8 * static_cast<int>(i) + c) * scale, y = y0 + r * scale;
          if (!shot.Contains(x, y)) return false;
          const bool on = (glyph[r] & (0x80 >> c)) != 0;
          if (on != Near(shot.At(x, y), kWhite)) return false;
        }
    }
    return true;
  };
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (whole(x, y)) return true;
  return false;
}

// The white column and row of the longest runs in the rectangle: the plot's axes as shown.
struct ShownAxes {
  int column = -1, columnTop = 0, columnBottom = -1;
  int row = -1, rowLeft = 0, rowRight = -1;
  bool On(int x, int y) const {
    return (x == column && y >= columnTop && y <= columnBottom) ||
           (y == row && x >= rowLeft && x <= rowRight);
  }
};
ShownAxes FindShownAxes(const Screenshot& shot, int left, int top, int right, int bottom) {
  ShownAxes axes;
  int longest = 0;
  for (int x = left; x < right; ++x)
    for (int y = top, run = 0; y < bottom; ++y) {
      run = Near(shot.At(x, y), kWhite) ? run + 1 : 0;
      if (run > longest) longest = run, axes.column = x, axes.columnBottom = y;
    }
  axes.columnTop = axes.columnBottom - longest + 1;
  longest = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left, run = 0; x < right; ++x) {
      run = Near(shot.At(x, y), kWhite) ? run + 1 : 0;
      if (run > longest) longest = run, axes.row = y, axes.rowRight = x;
    }
  axes.rowLeft = axes.rowRight - longest + 1;
  return axes;
}

// Every place in the rectangle where `text` shows whole in white at its own size: its glyphs'
// pixels white, the others not, but where an axis runs through them.
std::vector<std::pair<int, int>> TextPlaces(const Screenshot& shot, const ShownAxes& axes,
                                            const std::string& text, int left, int top, int right,
                                            int bottom) {
  std::vector<std::pair<int, int>> places;
  const int width = 8 * static_cast<int>(text.size());
  for (int y0 = top; y0 + 8 <= bottom; ++y0)
    for (int x0 = left; x0 + width <= right; ++x0) {
      bool whole = true;
      for (std::size_t i = 0; i < text.size() && whole; ++i)
        for (int r = 0; r < 8 && whole; ++r)
          for (int c = 0; c < 8 && whole; ++c) {
            const int x = x0 + 8 * static_cast<int>(i) + c, y = y0 + r;
            const bool on = (GlyphOf(text[i])[r] & (0x80 >> c)) != 0;
            whole =
                on ? Near(shot.At(x, y), kWhite) : !Near(shot.At(x, y), kWhite) || axes.On(x, y);
          }
      if (whole) places.emplace_back(x0, y0);
    }
  return places;
}

// The full-size plot's axes: x 25 from y 3 to 460, and y 460 from x 25 to 630.
bool OnFullSizeAxis(int x, int y) {
  return (x == 25 && y >= 3 && y <= 460) || (y == 460 && x >= 25 && x <= 630);
}

// xterm's own background, set to a colour the program never draws: none of it may stay in the
// window while the plot is shown.
constexpr uint32_t kTerminalBackground = 0x204060;
constexpr int kBorder = 3;  // the window's border and xterm's internal one, outside the cells

struct XtermWindow {
  int columns, rows;
  int scale;  // the whole step the plot is drawn at; 0 where the window is smaller than it
  // xterm's largest sixel image where the test sets it; empty for its stock 1000 x 1000.
  const char* maxGraphicSize = "";
};
std::string WindowName(const XtermWindow& w) {
  return std::to_string(w.columns) + "x" + std::to_string(w.rows) +
         (*w.maxGraphicSize ? "_max_" + std::string(w.maxGraphicSize) : "_stock");
}
void PrintTo(const XtermWindow& w, std::ostream* os) { *os << WindowName(w); }

class GraphicsXtermTest : public ::testing::TestWithParam<XtermWindow> {};

// 6 x 13 is xterm's default font: 80 x 25 cells are the 484 x 329 window where the plot must
// shrink, 110 x 40 hold it at its own size. 300 x 85 (1800 x 1105 pixels) would hold it at twice
// that, but a stock xterm drops an image over 1000 x 1000: once is all it takes there. Where xterm
// says it takes more, 220 x 75 show it at twice its size.
INSTANTIATE_TEST_SUITE_P(Windows, GraphicsXtermTest,
                         ::testing::Values(XtermWindow{80, 25, 0}, XtermWindow{110, 40, 1},
                                           XtermWindow{300, 85, 1},
                                           XtermWindow{220, 75, 2, "2000x2000"}),
                         [](const auto& info) { return WindowName(info.param); });

TEST_P(GraphicsXtermTest, SixelPlotFillsTheWindowInAVt340) {
  const XtermWindow window = GetParam();
  if (!OnPath("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (const auto missing = testing::VirtualDisplay::MissingTool())
    GTEST_SKIP() << *missing << " is not installed";
  const fs::path program = fs::path(VAMPIRES_RUN_DIR) / "explore10";
  if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
  testing::ScopedWorkDir dir;
  dir.Write("vamp10gh.txt", "99999 99999\n50000 50000\n");  // at (625, 0) and (325, 230)

  auto started = testing::VirtualDisplay::Start("1920x1200x24");
  if (!started) GTEST_SKIP() << started.error();
  const testing::VirtualDisplay& x = *started;

  const fs::path status = dir.path() / "status";
  const std::string inner = "cd " + Quote(dir.path().string()) + " && " + Quote(program.string()) +
                            "; echo $? > " + Quote(status.string());
  ChildProcess xterm;
  testing::ChildLaunch xtermSpec;
  // Started as the README says, its resources as they come but where the case sets one (and the
  // background, to see what the plot leaves uncovered); the terminal matrix runs xterm -ti vt340
  // with nothing set at all.
  xtermSpec.command = {"xterm",
                       "-ti",
                       "vt340",
                       "-bg",
                       "#204060",
                       "-geometry",
                       std::to_string(window.columns) + "x" + std::to_string(window.rows) + "+0+0"};
  if (*window.maxGraphicSize)
    xtermSpec.command.insert(
        xtermSpec.command.end(),
        {"-xrm", std::string("XTerm*maxGraphicSize: ") + window.maxGraphicSize});
  xtermSpec.command.insert(xtermSpec.command.end(), {"-e", "sh", "-c", inner});
  xtermSpec.env = {x.Environment(), "VAMPIRES_GRAPHICS="};
  ASSERT_TRUE(testing::Succeeded(xterm.Start(xtermSpec)));

  std::optional<Screenshot> shot;
  const auto screenshotHolds = [&](const std::function<bool(const Screenshot&)>& condition) {
    return Poll([&] {
      shot = x.Shot();
      return shot && condition(*shot);
    });
  };
  ASSERT_TRUE(screenshotHolds([](const Screenshot& s) { return MenuGreyPixels(s) > 1000; }))
      << "no menu on the display, whose commonest colours are " << CommonestColours(shot)
      << "; xterm " << [&] {
           const std::optional<int> ended = xterm.Poll();
           return ended ? "ended with status " + std::to_string(*ended) : std::string("runs");
         }();
  // xterm says TERM=xterm: 16 colours, whose light grey is near their white. The menu's three
  // hot letters are white on the dark grey (#7F7F7F) that sets them off, glyph pixels included.
  ASSERT_TRUE(screenshotHolds([](const Screenshot& s) {
    long darkGrey = 0, whiteOnDarkGrey = 0;
    for (int y = 1; y < s.height; ++y)
      for (int x = 1; x < s.width; ++x) {
        if (!Near(s.At(x, y), 0x7F7F7F)) continue;
        ++darkGrey;
        whiteOnDarkGrey += Near(s.At(x - 1, y), kWhite) || Near(s.At(x, y - 1), kWhite);
      }
    return darkGrey > 3 * 30 && whiteOnDarkGrey > 3 * 5;
  })) << "the hot letters cannot be told from the menu's grey";

  // Without a window manager the keys go to the window under the pointer.
  x.MoveMouse(20, 20);
  x.Type("P");
  const int pointPixels = window.scale == 0 ? 1 : window.scale * window.scale;
  const int cellsRight = kBorder + window.columns * 6, cellsBottom = kBorder + window.rows * 13;
  // xterm paints a sixel image band by band, top down: the points (at the top) show before the x
  // axis and the labels below it. What is read below is read once the image is there to its foot.
  const auto drawnToItsFoot = [&](const Screenshot& s) {
    const ShownAxes axes = FindShownAxes(s, kBorder, kBorder, cellsRight, cellsBottom);
    if (window.scale > 0) return axes.rowRight - axes.rowLeft >= 605 * window.scale;
    return axes.rowRight - axes.rowLeft > 250 &&
           TextPlaces(s, axes, "25000", kBorder, kBorder, cellsRight, cellsBottom).size() == 2u;
  };
  std::vector<std::pair<int, int>> points;
  ASSERT_TRUE(screenshotHolds([&](const Screenshot& s) {
    points = PixelsNear(s, kYellow);
    return points.size() == 2u * pointPixels && MenuGreyPixels(s) == 0 && drawnToItsFoot(s);
  })) << "the plot's two points and its x axis never showed ("
      << points.size() << " yellow pixels)";
  int background = 0;
  for (int y = kBorder; y < cellsBottom; ++y)
    for (int x = kBorder; x < cellsRight; ++x) background += shot->At(x, y) == kTerminalBackground;
  EXPECT_EQ(background, 0) << "pixels left in the terminal's own background";
  const int step = std::max(window.scale, 1);
  EXPECT_TRUE(TextShows(*shot, "10 Digit Numbers", step, kBorder, kBorder, cellsRight, cellsBottom))
      << "the caption, legible at " << step << "x";
  if (window.scale == 0) {
    // Shrunk: each value label whole, once beside the y axis and once below the x axis, and
    // none of its pixels on an axis unless it is so in the full-size plot too.
    const ShownAxes axes = FindShownAxes(*shot, kBorder, kBorder, cellsRight, cellsBottom);
    ASSERT_GT(axes.columnBottom - axes.columnTop, 200) << "the y axis";
    ASSERT_GT(axes.rowRight - axes.rowLeft, 250) << "the x axis";
    const struct {
      const char* text;
      int besideY, belowX;  // the label's y beside the y axis, its x below the x axis
    } labels[] = {
        {"100000", 5, 592}, {"75000", 113, 463}, {"50000", 227, 313}, {"25000", 342, 163}};
    for (const auto& label : labels) {
      SCOPED_TRACE(label.text);
      const auto places =
          TextPlaces(*shot, axes, label.text, kBorder, kBorder, cellsRight, cellsBottom);
      ASSERT_EQ(places.size(), 2u) << "whole, twice, none of it cut at an edge";
      for (const auto& [x, y] : places) {
        const bool below = y > axes.row;
        const int fullX = below ? label.belowX : 0, fullY = below ? 470 : label.besideY;
        const std::string text = label.text;
        for (std::size_t i = 0; i < text.size(); ++i)
          for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
              if (!(GlyphOf(text[i])[r] & (0x80 >> c))) continue;
              const int dx = 8 * static_cast<int>(i) + c;
              if (axes.On(x + dx, y + r)) {
                EXPECT_TRUE(OnFullSizeAxis(fullX + dx, fullY + r))
                    << "pixel " << dx << "," << r << " on an axis only when shrunk";
              }
            }
      }
    }
  }
  if (window.scale > 0) {
    // Where the image's corner is, from the point at (625, 0); the rest must be where it belongs.
    const auto top = std::min_element(points.begin(), points.end(),
                                      [](auto a, auto b) { return a.second < b.second; });
    const int left = top->first - 625 * step;
    const int upper = top->second;
    const int s = step;
    EXPECT_TRUE(Near(shot->At(left + 325 * s, upper + 230 * s), kYellow))
        << "the image is scaled or shifted";
    for (auto [x, y] : {std::pair(25, 460), std::pair(25, 3), std::pair(25, 200),
                        std::pair(630, 460), std::pair(300, 460)}) {
      ASSERT_TRUE(shot->Contains(left + x * s, upper + y * s));
      EXPECT_TRUE(Near(shot->At(left + x * s, upper + y * s), kWhite))
          << "axis pixel " << x << ", " << y;
    }
    for (auto [x, y] :
         {std::pair(300, 300), std::pair(24, 300), std::pair(300, 461), std::pair(639, 479)})
      EXPECT_EQ(shot->At(left + x * s, upper + y * s), 0u) << "background pixel " << x << ", " << y;
    // Centred to a cell: as much black on the left of the image as on its right, give or take
    // a cell (xterm counts its borders into the window's pixel size).
    const int leftGap = left - kBorder, rightGap = cellsRight - (left + 640 * s);
    EXPECT_LE(std::abs(leftGap - rightGap), 2 * 6) << leftGap << " " << rightGap;
  }

  x.Type("x");
  EXPECT_TRUE(screenshotHolds([](const Screenshot& s) {
    return MenuGreyPixels(s) > 1000 && PixelsNear(s, kYellow).empty();
  })) << "the menu did not come back over the image";
  x.Type("Q");  // then the credits screen takes any key
  x.Key("Return");
  ASSERT_TRUE(Poll([&] { return fs::exists(status) && fs::file_size(status) > 0; }))
      << "explore10 did not end";
  std::ifstream statusFile(status);
  int exitStatus = -1;
  statusFile >> exitStatus;
  EXPECT_EQ(exitStatus, 0);
}

// A stock 80 x 24 xterm that allows window operations: the program asks it for 80 x 25 at
// start, shows its menu rather than the too-small message, and asks the old size back at exit.
TEST(GraphicsXtermResizeTest, An80By24XtermThatAllowsItIsAskedFor25RowsAndGivenItsSizeBack) {
  if (!OnPath("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (const auto missing = testing::VirtualDisplay::MissingTool())
    GTEST_SKIP() << *missing << " is not installed";
  const fs::path program = fs::path(VAMPIRES_RUN_DIR) / "explore6";
  if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
  testing::ScopedWorkDir dir;
  auto started = testing::VirtualDisplay::Start();
  if (!started) GTEST_SKIP() << started.error();
  const testing::VirtualDisplay& x = *started;

  // The shell in the window says the size before and after the program, and its status. xterm
  // carries out the program's last request after the program has ended: the size after is the
  // first that is no longer 25 rows, or what it is after 20 s.
  const fs::path sizes = dir.path() / "sizes";
  const std::string inner =
      "stty size > " + Quote(sizes.string()) + "; " + Quote(program.string()) + "; echo $? >> " +
      Quote(sizes.string()) +
      "; i=0; while [ \"$(stty size)\" = '25 80' ] && [ $i -lt 200 ]; do sleep 0.1; "
      "i=$((i+1)); done; stty size >> " +
      Quote(sizes.string()) + "; sleep 30";
  ChildProcess xterm;
  testing::ChildLaunch xtermSpec;
  xtermSpec.command = {"xterm",     "-xrm",      "XTerm*allowWindowOps: true",
                       "-geometry", "80x24+0+0", "-e",
                       "sh",        "-c",        inner};
  xtermSpec.env = {x.Environment(), "VAMPIRES_GRAPHICS="};
  ASSERT_TRUE(testing::Succeeded(xterm.Start(xtermSpec)));

  // The menu, down to its 25th row: the window is 25 cells of 13 pixels high (and its borders).
  // xterm paints the rows one after another: the last is read once it is there.
  std::optional<Screenshot> shot;
  int lowest = 0;
  ASSERT_TRUE(Poll([&] {
    shot = x.Shot();
    if (!shot || MenuGreyPixels(*shot) <= 1000) return false;
    lowest = 0;
    for (int y = 0; y < shot->height; ++y)
      for (int xx = 0; xx < shot->width; ++xx)
        if (IsMenuGrey(shot->At(xx, y))) lowest = std::max(lowest, y);
    return lowest > kBorder + 24 * 13;
  })) << "no menu reaching its 25th row (its lowest grey at y " << lowest
      << "): the window did not take 80 x 25";

  x.MoveMouse(20, 20);
  x.Type("Q");
  x.Key("Return");
  const auto text = [&] {
    std::ifstream in(sizes);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(Poll([&] {
    const std::string now = text();
    return std::count(now.begin(), now.end(), '\n') >= 3;
  })) << "the program did not end: "
      << text();
  EXPECT_EQ(text(), "24 80\n0\n24 80\n") << "80 x 24 before, status 0, and 80 x 24 again after";
}

}  // namespace
}  // namespace vampires
