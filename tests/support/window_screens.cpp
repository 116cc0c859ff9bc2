/*
 * Compares screenshots of a terminal window with what the program meant to show, or with each
 * other. Text screens are checked cell by cell and then by attribute; a plot drawn as an image is
 * sampled pixel by pixel; a plot drawn in braille is turned back into dots and matched with the
 * framebuffer's yellow pixels. Both plot checks first find the axes on the screen and derive scale
 * and position from them. Each comparison returns an empty string for a match and otherwise a
 * readable list gathered by Differences, or one sentence when the screen cannot be measured at
 * all.
 */
#include "tests/support/window_screens.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "frontends/terminal/colour_mode.hpp"
#include "frontends/terminal/cp437.hpp"

namespace vampires::testing {
namespace {

// A colour within a step of another: sixel colours travel as percentages.
constexpr double kColourStep = 8;

// `among` must not be empty, since its first entry is the starting candidate; on a tie the earlier
// entry stays.
int NearestPc(uint32_t colour, const std::vector<int>& among) {
  int best = among.front();
  for (int c : among)
    if (ColourDistance(colour, kPcPalette[c]) < ColourDistance(colour, kPcPalette[best])) best = c;
  return best;
}

std::string Hex(uint32_t colour) {
  std::ostringstream out;
  out << std::hex << colour;
  return out.str();
}

// Collects what differs, the first few in full.
class Differences {
 public:
  // Every difference is counted but only eight are kept as text, so ten calls give eight
  // descriptions and "and 2 more".
  void Add(const std::string& what) {
    if (++count_ <= 8) text_ += (text_.empty() ? "" : "; ") + what;
  }
  std::string Text() const {
    if (count_ <= 8) return text_;
    return text_ + "; and " + std::to_string(count_ - 8) + " more";
  }

 private:
  int count_ = 0;
  std::string text_;
};

std::string At(int column, int row) {
  return "cell " + std::to_string(column) + "," + std::to_string(row);
}

// U+2800 to U+28FF are the UTF-8 bytes E2 A0 80 to E2 A3 BF, so the second byte may vary only in
// its low two bits.
bool IsBraille(const std::string& text) {
  return text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
         (static_cast<unsigned char>(text[1]) & 0xFC) == 0xA0;
}
// Rebuilds the low eight bits of the code point, one bit per dot. E2 A1 87 gives 1 << 6 | 0x07 =
// 0x47, that is U+2847. Call it only on text that IsBraille accepts, as it reads bytes 1 and 2
// unchecked.
int BrailleDots(const std::string& text) {
  return (static_cast<unsigned char>(text[1]) & 3) << 6 |
         (static_cast<unsigned char>(text[2]) & 0x3F);
}

}  // namespace

std::string TextScreenDifference(const Screenshot& shot, const CellGrid& grid,
                                 const GlyphAlphabet& alphabet, const TextScreen& screen,
                                 bool trueColour) {
  if (grid.columns < kColumns || grid.rows < kRows) return "the window is smaller than 80 x 25";
  Differences differences;
  struct Seen {
    uint32_t background = 0;
    uint32_t foreground = 0;
    double ink = -1;  // how far the farthest text pixel of the attribute is from its background
  };
  // Filled while the cells are read and judged afterwards, because an attribute's true text colour
  // is known only once all its cells have been seen.
  std::map<int, Seen> byAttr;
  // The screen is expected in the middle of a larger window: 100 columns around a screen of 80
  // leave 10 on the left. An odd remainder puts the extra cell on the right or at the bottom.
  const int left = (grid.columns - kColumns) / 2, top = (grid.rows - kRows) / 2;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      const ShownCell cell = ReadCell(shot, grid, column, row);
      const int x = column - left, y = row - top;
      if (x < 0 || y < 0 || x >= kColumns || y >= kRows) {
        if (!cell.blank()) differences.Add(At(column, row) + " outside 80 x 25 is not empty");
        continue;
      }
      // The terminal draws its cursor over this cell, so neither its glyph nor its colours can be
      // compared. Cursor positions count from 1, x and y from 0.
      if (screen.CursorVisible() && x + 1 == screen.cursorColumn && y + 1 == screen.cursorRow)
        continue;
      const Cell& wanted = screen.At(x + 1, y + 1);
      const std::string character(Cp437ToUtf8(static_cast<uint8_t>(wanted.ch)));
      const std::vector<std::string> nearest = alphabet.Nearest(cell.mask);
      // Several characters can share one shape, so it is enough that the wanted one is among the
      // nearest.
      if (std::find(nearest.begin(), nearest.end(), character) == nearest.end())
        differences.Add(At(column, row) + " shows '" + alphabet.Read(cell.mask) + "', not '" +
                        character + "'");
      // The top bit is dropped, so 0x9F and 0x1F share one entry and must look the same.
      const int attr = wanted.attr & 0x7F;
      // The first cell of an attribute sets the background that its later cells are held to; ink
      // stays -1 until one of them shows something.
      auto [seen, first] = byAttr.try_emplace(attr, Seen{cell.background});
      if (!first && ColourDistance(seen->second.background, cell.background) > kColourStep)
        differences.Add(At(column, row) + " background " + Hex(cell.background) + ", not " +
                        Hex(seen->second.background) + " as other cells of attribute " + Hex(attr));
      if (!cell.blank()) {
        // Thin or antialiased glyphs may never reach the full text colour, so the cell with the
        // strongest contrast stands for the attribute.
        const double ink = ColourDistance(cell.foreground, cell.background);
        if (ink > seen->second.ink)
          seen->second.ink = ink, seen->second.foreground = cell.foreground;
      }
    }
  const std::vector<int> backgrounds = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const auto& [attr, seen] : byAttr) {
    const int background = Background(static_cast<uint8_t>(attr));
    const int foreground = Foreground(static_cast<uint8_t>(attr));
    const std::string what = "attribute " + Hex(attr) + " shows ";
    // Where the terminal's colours would lose the text, the background may give way to one
    // that sets the text off as well as the PC's does.
    const bool setOff =
        seen.ink >= 0 && ContrastRatio(seen.foreground, seen.background) >=
                             ContrastRatio(kPcPalette[foreground], kPcPalette[background]);
    // The conditional spans the whole test, so setOff excuses a wrong background only without true
    // colour; with it, the background must lie within kColourStep of the PC's.
    if (trueColour ? ColourDistance(seen.background, kPcPalette[background]) > kColourStep
                   : NearestPc(seen.background, backgrounds) != background && !setOff)
      differences.Add(what + "background " + Hex(seen.background));
    // No cell of this attribute showed any ink, so there is no text colour to judge.
    if (seen.ink < 0) continue;
    // A terminal of 16 colours may show a colour as its bright or dark twin (its light grey near
    // white), but never as another colour, nor as another text colour of the screen.
    const int nearest = NearestPc(seen.foreground, all);
    if (trueColour ? ColourDistance(seen.foreground, kPcPalette[foreground]) > kColourStep
                   : nearest != foreground && nearest != (foreground ^ 8))
      differences.Add(what + "text " + Hex(seen.foreground));
    // Attributes with the same foreground number may share a colour; different numbers may not.
    // The test is symmetric, so one clash is reported from both attributes.
    for (const auto& [other, its] : byAttr)
      if (its.ink >= 0 && Foreground(static_cast<uint8_t>(other)) != foreground &&
          ColourDistance(its.foreground, seen.foreground) <= kColourStep)
        differences.Add(what + "text " + Hex(seen.foreground) + " as attribute " + Hex(other));
  }
  return differences.Text();
}

std::string ImageDifference(const Screenshot& shot, const CellGrid& grid,
                            const Framebuffer& framebuffer) {
  const int left = grid.left, top = grid.top;
  const int right = left + grid.columns * grid.cellWidth;
  const int bottom = top + grid.rows * grid.cellHeight;
  // The y axis runs from y 3 to 460 at x 25: the longest white run in the cells.
  int axisX = -1, axisTop = 0, longest = 0;
  // Each column is scanned downwards with a fresh run. Only a strictly longer run replaces the
  // best, so on an axis several pixels wide axisX is its leftmost column, the edge from which x0
  // is measured.
  for (int x = left; x < right; ++x)
    for (int y = top, run = 0; y < bottom; ++y) {
      run = ColourDistance(shot.At(x, y), 0xFFFFFF) <= kColourStep ? run + 1 : 0;
      if (run > longest) longest = run, axisX = x, axisTop = y - run + 1;
    }
  constexpr int kAxisLength = 460 - 3 + 1;
  // This also rules out a run of 0, which would pass the modulus below and give a scale of 0.
  if (longest < kAxisLength) return "no y axis (longest white run " + std::to_string(longest) + ")";
  if (longest % kAxisLength != 0)
    return "the y axis is " + std::to_string(longest) + " pixels long: not a whole scale";
  // The axis covers 458 framebuffer pixels, so a run of 916 means scale 2, and the image's corner
  // then lies 50 pixels left of the axis and 6 above its top.
  const int scale = longest / kAxisLength;
  const int x0 = axisX - 25 * scale, y0 = axisTop - 3 * scale;
  Differences differences;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      // Samples the middle of each enlarged pixel: offset 0 at scale 1, offset 1 at scale 3.
      const int sx = x0 + x * scale + scale / 2, sy = y0 + y * scale + scale / 2;
      const uint32_t wanted = kPcPalette[framebuffer.At(x, y) & 15];
      // The corner is calculated, not found, so part of the image may lie off the screen; At must
      // not be called there.
      if (!shot.Contains(sx, sy)) {
        differences.Add("pixel " + std::to_string(x) + "," + std::to_string(y) +
                        " is off the screen");
      } else if (ColourDistance(shot.At(sx, sy), wanted) > kColourStep) {
        differences.Add("pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                        Hex(shot.At(sx, sy)) + ", not " + Hex(wanted));
      }
    }
  const std::string found = differences.Text();
  return found.empty() ? "" : "at scale " + std::to_string(scale) + ": " + found;
}

std::string BrailleDifference(const Screenshot& shot, const CellGrid& grid,
                              const GlyphAlphabet& alphabet, const Framebuffer& framebuffer) {
  // Each cell's character, and the dots of the braille ones by colour.
  std::vector<std::string> rows(static_cast<std::size_t>(grid.rows));
  // Positions in dots over the whole window: a cell is 2 dots wide and 4 high.
  std::vector<std::pair<int, int>> white, yellow;
  std::set<std::pair<int, int>> textCells;
  static constexpr int kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      const ShownCell cell = ReadCell(shot, grid, column, row);
      // A blank cell has the same shape as an empty braille cell, so it is taken as a space
      // without asking the alphabet.
      const std::string text = cell.blank() ? " " : alphabet.Read(cell.mask);
      if (!IsBraille(text)) {
        // Each cell adds exactly one byte to its row, with '#' for anything longer, so a text in
        // adjoining cells can be found as a plain substring.
        rows[row] += text.size() == 1 ? text : "#";
        if (text != " ") textCells.insert({column, row});
        continue;
      }
      rows[row] += '#';
      // A cell has one text colour, so all its dots count as yellow or all as white, whichever is
      // nearer.
      const bool isYellow = NearestPc(cell.foreground, {kYellow, kWhite}) == kYellow;
      // U+2847 sets bits 0x01, 0x02, 0x04 and 0x40, the whole left side: in column 10, row 5 that
      // is x 20 and y 20 to 23.
      for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 4; ++dy)
          if (BrailleDots(text) & kDotBit[dx][dy])
            (isYellow ? yellow : white).emplace_back(2 * column + dx, 4 * row + dy);
    }
  Differences differences;
  for (const PlacedText& placed : framebuffer.texts)
    if (std::none_of(rows.begin(), rows.end(), [&](const std::string& r) {
          return r.find(placed.text) != std::string::npos;
        }))
      differences.Add("the text \"" + placed.text + "\" is not in the cells");
  // The axes: the dot column and the dot row with the most white dots.
  std::map<int, std::vector<int>> byColumn, byRow;
  for (auto [x, y] : white) byColumn[x].push_back(y), byRow[y].push_back(x);
  // Both maps are filled from the same dots, so this one check lets `most` be dereferenced for
  // either.
  if (byColumn.empty()) return "no white dots: no axes";
  const auto most = [](const std::map<int, std::vector<int>>& lines) {
    return std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.second.size() < b.second.size();
    });
  };
  const auto yAxis = most(byColumn), xAxis = most(byRow);
  const int axisX = yAxis->first, axisY = xAxis->first;
  // The top of the y axis stands for framebuffer y 3 and the right end of the x axis for x 630;
  // their crossing stands for (25, 460).
  const int topY = *std::min_element(yAxis->second.begin(), yAxis->second.end());
  const int rightX = *std::max_element(xAxis->second.begin(), xAxis->second.end());
  if (axisY - topY < 20 || rightX - axisX < 20)
    return "axes too short: " + std::to_string(rightX - axisX) + " x " +
           std::to_string(axisY - topY) + " dots";
  // Each yellow pixel where the axes put it, to within the rounding of two dots.
  constexpr int kNear = 2;
  // Linear mapping from framebuffer pixels to dots. With the axis at dot 10 and its right end at
  // dot 131, 121 dots span 605 pixels, so pixel x 325 lands on 10 + 300 * 0.2 = 70.
  std::vector<std::pair<double, double>> points;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      if (framebuffer.At(x, y) == kYellow)
        points.emplace_back(axisX + (x - 25) * double(rightX - axisX) / (630 - 25),
                            axisY - (460 - y) * double(axisY - topY) / (460 - 3));
  // The tolerance holds for each direction by itself: a point at (70, 40) matches a dot at (72,
  // 38) but not one at (73, 40).
  const auto near = [](double ax, double ay, int bx, int by) {
    return std::abs(ax - bx) <= kNear && std::abs(ay - by) <= kNear;
  };
  int hidden = 0;
  for (auto [px, py] : points) {
    if (std::any_of(yellow.begin(), yellow.end(),
                    [&](auto dot) { return near(px, py, dot.first, dot.second); }))
      continue;
    // Back from dots to the cell that holds them: dot (70, 41) is in column 35, row 10.
    const std::pair<int, int> cell{static_cast<int>(std::lround(px)) / 2,
                                   static_cast<int>(std::lround(py)) / 4};
    // A text in this cell replaces its dots, so a missing point is expected here and only counted.
    if (textCells.count(cell)) {
      ++hidden;
      continue;
    }
    differences.Add("no yellow dot near " + std::to_string(px) + "," + std::to_string(py));
  }
  // The reverse check: the loop above finds lost points, this one finds dots that no point
  // explains.
  for (auto [x, y] : yellow)
    if (std::none_of(points.begin(), points.end(),
                     [&](auto p) { return near(p.first, p.second, x, y); }))
      differences.Add("a yellow dot at " + std::to_string(x) + "," + std::to_string(y) +
                      " without a point");
  // Up to three points under texts are accepted; more would leave too much of the curve unchecked.
  if (hidden > 3) differences.Add(std::to_string(hidden) + " points under texts");
  return differences.Text();
}

// One grid serves both screenshots, so the window must be in the same place in each.
std::string CellsDifference(const Screenshot& a, const Screenshot& b, const CellGrid& grid) {
  Differences differences;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      const ShownCell x = ReadCell(a, grid, column, row), y = ReadCell(b, grid, column, row);
      // The foreground is compared only for cells with ink. Testing x alone is enough, because by
      // then the masks are known to be equal.
      if (x.mask.ink != y.mask.ink || ColourDistance(x.background, y.background) > kColourStep ||
          (!x.blank() && ColourDistance(x.foreground, y.foreground) > kColourStep))
        differences.Add(At(column, row) + " differs");
    }
  return differences.Text();
}

}  // namespace vampires::testing
