#include <algorithm>
#include <array>

#include "frontends/terminal/graphics_output.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {
namespace {

// The PC colours as ANSI foreground codes (PC order blue-green-red, ANSI red-green-blue).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiForeground(int colour) {
  return (colour & 8 ? 90 : 30) + kAnsiOfPc[colour & 7];
}

// The dot bits of a braille character: dots 1-2-3-7 down the left column, 4-5-6-8 the right.
constexpr std::array<std::array<uint8_t, 4>, 2> kDotBit = {{{0x01, 0x02, 0x04, 0x40},
                                                            {0x08, 0x10, 0x20, 0x80}}};

void AppendBraille(uint8_t dots, std::string& out) {
  const unsigned code = 0x2800u + dots;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

struct BrailleCell {
  char text = 0;  // a character of a written text, shown instead of the dots
  uint8_t dots = 0;
  uint8_t colour = 0;
};

}  // namespace

void EncodeBraille(const Framebuffer& framebuffer, const TerminalGeometry& geometry,
                   std::string& out) {
  const int columns = std::max(1, geometry.columns);
  const int rows = std::max(1, geometry.rows);
  // A dot is half a cell wide and a quarter of it high; where the window's pixel size is unknown,
  // cells are taken as twice as high as wide (square dots).
  const double cellWidth = geometry.pixelWidth > 0 ? double(geometry.pixelWidth) / columns : 1.0;
  const double cellHeight = geometry.pixelHeight > 0 ? double(geometry.pixelHeight) / rows : 2.0;
  const double dotAspect = (cellHeight / 4) / (cellWidth / 2);  // dot height over dot width
  // The largest 4:3 picture in dots that fits the cells.
  int dotsWide = columns * 2;
  int dotsHigh = static_cast<int>(dotsWide * 3.0 / 4.0 / dotAspect);
  if (dotsHigh > rows * 4) {
    dotsHigh = rows * 4;
    dotsWide = std::min(columns * 2, static_cast<int>(dotsHigh * dotAspect * 4.0 / 3.0));
  }
  dotsWide = std::max(dotsWide, 2);
  dotsHigh = std::max(dotsHigh, 4);
  const IndexedImage image = ScaleFramebuffer(framebuffer, dotsWide, dotsHigh);
  const int cellsWide = (dotsWide + 1) / 2;
  const int cellsHigh = (dotsHigh + 3) / 4;
  const int left = (columns - cellsWide) / 2;

  std::vector<BrailleCell> cells(static_cast<std::size_t>(cellsWide) * cellsHigh);
  for (int cy = 0; cy < cellsHigh; ++cy)
    for (int cx = 0; cx < cellsWide; ++cx) {
      BrailleCell& cell = cells[static_cast<std::size_t>(cy) * cellsWide + cx];
      std::array<int, 16> counts{};
      for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 4; ++dy) {
          const int x = cx * 2 + dx;
          const int y = cy * 4 + dy;
          if (x >= dotsWide || y >= dotsHigh) continue;
          const uint8_t colour = image.At(x, y);
          if (colour == 0) continue;
          cell.dots |= kDotBit[dx][dy];
          ++counts[colour];
        }
      cell.colour = static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                         counts.begin());
    }
  // Texts as real characters: the font's pixels are too fine for dots.
  for (const PlacedText& text : framebuffer.texts) {
    const int cy = (text.y + 4) * dotsHigh / kGraphicsHeight / 4;
    if (cy < 0 || cy >= cellsHigh) continue;
    const int firstColumn = text.x * dotsWide / kGraphicsWidth / 2;
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      const int cx = firstColumn + static_cast<int>(i);
      if (cx < 0 || cx >= cellsWide) continue;
      BrailleCell& cell = cells[static_cast<std::size_t>(cy) * cellsWide + cx];
      cell.text = text.text[i];
      cell.colour = text.colour;
    }
  }

  out += esc::kResetAttributes;
  out += esc::kCsi;
  out += "40m";
  out += esc::kClearScreen;
  int current = -1;
  for (int cy = 0; cy < cellsHigh && cy < rows; ++cy) {
    esc::AppendMoveTo(left + 1, cy + 1, out);
    for (int cx = 0; cx < cellsWide; ++cx) {
      const BrailleCell& cell = cells[static_cast<std::size_t>(cy) * cellsWide + cx];
      if (cell.text == 0 && cell.dots == 0) {
        out += ' ';
        continue;
      }
      if (cell.colour != current) {
        current = cell.colour;
        out += esc::kCsi;
        esc::AppendNumber(AnsiForeground(current), out);
        out += 'm';
      }
      if (cell.text != 0)
        out += static_cast<unsigned char>(cell.text) >= 32 && cell.text != 127 ? cell.text : ' ';
      else
        AppendBraille(cell.dots, out);
    }
  }
  out += esc::kResetAttributes;
  out += esc::kCursorHome;
}

}  // namespace vampires
