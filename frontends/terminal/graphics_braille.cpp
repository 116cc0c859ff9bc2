#include <algorithm>
#include <array>

#include "frontends/terminal/escape_sequences.hpp"
#include "frontends/terminal/graphics_output.hpp"

namespace vampires {
namespace {

// The dot bits of a braille character: dots 1-2-3-7 down the left column, 4-5-6-8 the right.
constexpr std::array<std::array<uint8_t, 4>, 2> kDotBit = {
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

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

// The window's cells, the picture's dots among them.
class BrailleWindow {
 public:
  BrailleWindow(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows) {}

  BrailleCell& At(int column, int row) {
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
  }
  // The dots of `image` with its top-left dot at the corner of cell (left, top).
  void PutDots(const IndexedImage& image, int left, int top);
  // A text as characters from cell (column, row), moved left as far as it must to fit whole, and
  // to a neighbouring row where another text already holds its cells.
  void PutText(std::string_view text, uint8_t colour, int column, int row);
  void Append(Colours colours, std::string& out) const;

 private:
  bool TextFree(int column, int row, int length) {
    for (int i = 0; i < length; ++i)
      if (At(column + i, row).text != 0) return false;
    return true;
  }

  int columns_, rows_;
  std::vector<BrailleCell> cells_;
};

void BrailleWindow::PutDots(const IndexedImage& image, int left, int top) {
  const int cellsWide = (image.width + 1) / 2;
  const int cellsHigh = (image.height + 3) / 4;
  for (int cy = 0; cy < cellsHigh && top + cy < rows_; ++cy)
    for (int cx = 0; cx < cellsWide && left + cx < columns_; ++cx) {
      BrailleCell& cell = At(left + cx, top + cy);
      std::array<int, 16> counts{};
      for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 4; ++dy) {
          const int x = cx * 2 + dx;
          const int y = cy * 4 + dy;
          if (x >= image.width || y >= image.height) continue;
          const uint8_t colour = image.At(x, y);  // 0 to 15: ScaleFramebuffer masks the frame
          if (colour == 0) continue;
          cell.dots |= kDotBit[dx][dy];
          ++counts[colour];
        }
      cell.colour =
          static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    }
}

void BrailleWindow::PutText(std::string_view text, uint8_t colour, int column, int row) {
  const int length = std::min(static_cast<int>(text.size()), columns_);
  column = std::clamp(column, 0, columns_ - length);
  row = std::clamp(row, 0, rows_ - 1);
  for (int offset : {0, 1, -1, 2, -2}) {
    if (row + offset >= 0 && row + offset < rows_ && TextFree(column, row + offset, length)) {
      row += offset;
      break;
    }
  }
  for (int i = 0; i < length; ++i) {
    BrailleCell& cell = At(column + i, row);
    const char c = text[static_cast<std::size_t>(i)];
    cell.text = static_cast<unsigned char>(c) >= 32 && c != 127 ? c : ' ';
    cell.colour = colour & 15;
  }
}

void BrailleWindow::Append(Colours colours, std::string& out) const {
  int current = -1;
  for (int row = 0; row < rows_; ++row) {
    esc::AppendMoveTo(1, row + 1, out);
    for (int column = 0; column < columns_; ++column) {
      const BrailleCell& cell = cells_[static_cast<std::size_t>(row) * columns_ + column];
      if (cell.text == 0 && cell.dots == 0) {
        out += ' ';
        continue;
      }
      // Without colour the plot is in the terminal's own, all of it (no point bold, none not).
      const int colour = colours.mode == ColourMode::None ? 7 : cell.colour;
      if (colour != current) {
        current = colour;
        out += esc::kCsi;
        out += "0;";
        AppendColourParameters(colours, current, 0, out);
        out += 'm';
      }
      if (cell.text != 0) out += cell.text;
      else AppendBraille(cell.dots, out);
    }
  }
}

}  // namespace

void EncodeBraille(const Framebuffer& framebuffer, const TerminalGeometry& reported,
                   Colours colours, std::string& out) {
  const TerminalGeometry geometry = CappedGeometry(reported);
  const int columns = geometry.columns;
  const int rows = geometry.rows;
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
  // The font's pixels are too fine for dots: texts come as characters, a cell a character (two
  // dots by four), their pixels left out. The margins around the axes keep that scale.
  const PictureMap map = MapPicture(framebuffer, dotsWide, dotsHigh, 2.0 / 8, 4.0 / 8);
  const IndexedImage image =
      ScaleFramebuffer(framebuffer, map, dotsWide, dotsHigh, TextPixels::LeftOut);
  const int cellsWide = (dotsWide + 1) / 2;
  const int cellsHigh = (dotsHigh + 3) / 4;
  const int left = std::max(0, (columns - cellsWide) / 2);
  const int top = std::max(0, (rows - cellsHigh) / 2);

  BrailleWindow window(columns, rows);
  window.PutDots(image, left, top);
  for (const PlacedText& text : framebuffer.texts) {
    // The cell of the text's first character, by the middle of its glyphs' height.
    const auto [x, y] = map.PlaceText(text);
    const int column = left + static_cast<int>(x / 2 + 0.5);
    const int row = top + static_cast<int>((y + 2) / 4);
    window.PutText(text.text, text.colour, column, row);
  }
  AppendBlackClear(colours, out);
  window.Append(colours, out);  // every cell, blanks included
  out += esc::kResetAttributes;
  out += esc::kCursorHome;
}

}  // namespace vampires
