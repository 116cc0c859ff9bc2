#include "frontends/web/cp437_font.hpp"

#include <algorithm>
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

// Where the lines lie (bit 7 is column 0): a single vertical line in columns 3-4, a double one in
// columns 1-2 and 5-6; a single horizontal line in row 4, a double one in rows 3 and 5.
constexpr int kSingleRow = 4;
constexpr int kTopRail = 3, kBottomRail = 5;
constexpr int kSingleLeft = 3, kSingleRight = 4;
constexpr int kLeftRail = 1, kRightRail = 5;  // each two columns wide

void HorizontalRun(Glyph& g, int y, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x) g[y] |= static_cast<uint8_t>(0x80 >> x);
}
void VerticalRun(Glyph& g, int x, int width, int fromY, int toY) {
  for (int y = fromY; y <= toY; ++y)
    for (int dx = 0; dx < width; ++dx) g[y] |= static_cast<uint8_t>(0x80 >> (x + dx));
}

// Each arm runs from its edge towards the middle and stops where it meets the lines across it. A
// line that goes on through the cell is crossed by a single line that goes on too; otherwise a
// single line stops at the line across, reaching its far rail where that line turns (a corner)
// and its near rail where it goes on (a tee). A double line's two rails stop at the near rail
// across on the side where that line goes on and at the far one where it does not, so that
// corners, tees and crossings of double lines keep their gap.
Glyph BoxGlyph(Arms arms) {
  Glyph g{};
  const int vertical = std::max(arms.up, arms.down);
  const int horizontal = std::max(arms.left, arms.right);
  const bool verticalThrough = arms.up && arms.down;
  const bool horizontalThrough = arms.left && arms.right;

  // How far a left arm reaches (from column 0), and where a right arm starts (to column 7); a
  // rail's near or far stop for double arms against a double vertical.
  auto leftEnd = [&](bool single, bool nearStop) {
    if (vertical == 0) return 7;
    if (vertical == 1) return horizontalThrough ? 7 : kSingleRight;
    if (single) return horizontalThrough ? 7 : verticalThrough ? kLeftRail + 1 : kRightRail + 1;
    return nearStop ? kLeftRail + 1 : kRightRail + 1;
  };
  auto rightStart = [&](bool single, bool nearStop) {
    if (vertical == 0) return 0;
    if (vertical == 1) return horizontalThrough ? 0 : kSingleLeft;
    if (single) return horizontalThrough ? 0 : verticalThrough ? kRightRail : kLeftRail;
    return nearStop ? kRightRail : kLeftRail;
  };
  // How far an up arm reaches (from row 0), and where a down arm starts (to row 7).
  auto upEnd = [&](bool single, bool nearStop) {
    if (horizontal == 0) return 7;
    if (horizontal == 1) return verticalThrough ? 7 : kSingleRow;
    if (single) return verticalThrough ? 7 : horizontalThrough ? kTopRail : kBottomRail;
    return nearStop ? kTopRail : kBottomRail;
  };
  auto downStart = [&](bool single, bool nearStop) {
    if (horizontal == 0) return 0;
    if (horizontal == 1) return verticalThrough ? 0 : kSingleRow;
    if (single) return verticalThrough ? 0 : horizontalThrough ? kBottomRail : kTopRail;
    return nearStop ? kBottomRail : kTopRail;
  };

  if (arms.left == 1) HorizontalRun(g, kSingleRow, 0, leftEnd(true, false));
  if (arms.right == 1) HorizontalRun(g, kSingleRow, rightStart(true, false), 7);
  if (arms.left == 2) {
    HorizontalRun(g, kTopRail, 0, leftEnd(false, arms.up != 0));
    HorizontalRun(g, kBottomRail, 0, leftEnd(false, arms.down != 0));
  }
  if (arms.right == 2) {
    HorizontalRun(g, kTopRail, rightStart(false, arms.up != 0), 7);
    HorizontalRun(g, kBottomRail, rightStart(false, arms.down != 0), 7);
  }
  if (arms.up == 1) VerticalRun(g, kSingleLeft, 2, 0, upEnd(true, false));
  if (arms.down == 1) VerticalRun(g, kSingleLeft, 2, downStart(true, false), 7);
  if (arms.up == 2) {
    VerticalRun(g, kLeftRail, 2, 0, upEnd(false, arms.left != 0));
    VerticalRun(g, kRightRail, 2, 0, upEnd(false, arms.right != 0));
  }
  if (arms.down == 2) {
    VerticalRun(g, kLeftRail, 2, downStart(false, arms.left != 0), 7);
    VerticalRun(g, kRightRail, 2, downStart(false, arms.right != 0), 7);
  }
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
