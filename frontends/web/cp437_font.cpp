#include "frontends/web/cp437_font.hpp"

#include <array>

namespace vampires {

namespace {

// Line weights of a box-drawing glyph's four arms: 0 none, 1 single, 2 double.
struct Arms {
  uint8_t up, down, left, right;
};

// Bytes 0xB3 to 0xDA, in order.
constexpr std::array<Arms, 0xDA - 0xB3 + 1> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},  // B3-B8
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // B9-BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},  // BF-C4
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C5-CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // CB-D0
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D1-D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                              // D7-DA
}};

// Columns of a vertical line and rows of a horizontal one, by weight (bit 7 is column 0).
constexpr uint8_t kSingleColumns = 0x18;  // columns 3 and 4
constexpr uint8_t kDoubleColumns = 0x66;  // columns 1, 2 and 5, 6
constexpr int kSingleRow = 4;
constexpr int kDoubleRows[2] = {3, 5};

constexpr uint8_t ColumnBit(int x) { return static_cast<uint8_t>(0x80 >> x); }

// Each arm runs from its edge to the middle of the cell, far enough to meet the lines of the
// other arms: a vertical arm reaches the farthest horizontal row, a horizontal arm the farthest
// vertical column.
Glyph BoxGlyph(Arms arms) {
  Glyph g{};
  const bool anyHorizontal = arms.left || arms.right;
  const bool anyVertical = arms.up || arms.down;
  const int horizontalTop = (arms.left == 2 || arms.right == 2) ? kDoubleRows[0] : kSingleRow;
  const int horizontalBottom = (arms.left == 2 || arms.right == 2) ? kDoubleRows[1] : kSingleRow;
  const int verticalLeft = (arms.up == 2 || arms.down == 2) ? 1 : 3;
  const int verticalRight = (arms.up == 2 || arms.down == 2) ? 6 : 4;
  auto verticalArm = [&](int weight, int fromRow, int toRow) {
    const uint8_t columns = weight == 2 ? kDoubleColumns : kSingleColumns;
    for (int y = fromRow; y <= toRow; ++y) g[y] |= columns;
  };
  auto horizontalArm = [&](int weight, int fromX, int toX) {
    for (int x = fromX; x <= toX; ++x) {
      if (weight == 2) {
        g[kDoubleRows[0]] |= ColumnBit(x);
        g[kDoubleRows[1]] |= ColumnBit(x);
      } else {
        g[kSingleRow] |= ColumnBit(x);
      }
    }
  };
  const int upTo = anyHorizontal ? horizontalBottom : 7;
  const int downFrom = anyHorizontal ? horizontalTop : 0;
  const int leftTo = anyVertical ? verticalRight : 7;
  const int rightFrom = anyVertical ? verticalLeft : 0;
  if (arms.up) verticalArm(arms.up, 0, upTo);
  if (arms.down) verticalArm(arms.down, downFrom, 7);
  if (arms.left) horizontalArm(arms.left, 0, leftTo);
  if (arms.right) horizontalArm(arms.right, rightFrom, 7);
  return g;
}

Glyph Repeat(uint8_t even, uint8_t odd) {
  Glyph g{};
  for (int y = 0; y < 8; ++y) g[y] = (y % 2 == 0) ? even : odd;
  return g;
}

Glyph Rows(int first, int last, uint8_t bits) {
  Glyph g{};
  for (int y = first; y <= last; ++y) g[y] = bits;
  return g;
}

}  // namespace

bool Cp437Font::Drawn(uint8_t byte) {
  return (byte >= kFirstGlyph && byte <= kLastGlyph) || (byte >= 0xB0 && byte <= 0xDF) ||
         byte == 0xF9 || byte == 0xFA || byte == 0xFE || byte == 0x00 || byte == 0xFF;
}

Cp437Font::Cp437Font() {
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) glyphs_[c] = GlyphOf(static_cast<char>(c));
  glyphs_[0xB0] = Repeat(0x88, 0x22);  // light shade
  glyphs_[0xB1] = Repeat(0xAA, 0x55);  // medium shade
  glyphs_[0xB2] = Repeat(0xDD, 0x77);  // dark shade
  for (int byte = 0xB3; byte <= 0xDA; ++byte) glyphs_[byte] = BoxGlyph(kBoxArms[byte - 0xB3]);
  glyphs_[0xDB] = Rows(0, 7, 0xFF);  // full block
  glyphs_[0xDC] = Rows(4, 7, 0xFF);  // lower half
  glyphs_[0xDD] = Rows(0, 7, 0xF0);  // left half
  glyphs_[0xDE] = Rows(0, 7, 0x0F);  // right half
  glyphs_[0xDF] = Rows(0, 3, 0xFF);  // upper half
  glyphs_[0xF9] = Rows(3, 4, 0x18);  // bullet operator
  glyphs_[0xFA] = Rows(4, 4, 0x10);  // middle dot
  glyphs_[0xFE] = Rows(2, 5, 0x3C);  // small square
}

}  // namespace vampires
