/*
 * Turns the pixels of a terminal window into cells and characters, in steps that build on each
 * other. A printed checkerboard is found in a screenshot and yields the CellGrid; ReadCell uses
 * that grid to split a cell into background, text colour and ink mask. An alphabet drawn in the
 * same window supplies reference masks, and a cell is read by counting the pixels in which its
 * mask differs from each. The grid holds only while the window keeps its place and cell size,
 * because the later steps index the screenshot by it without bounds checks.
 */
#include "tests/support/window_cells.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace vampires::testing {
namespace {

int Channel(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 255); }

// The checkerboard's two colours in any stock palette: SGR 41 is a red, 44 a blue.
enum class Square { Red, Blue, Neither };
// Margins between the channels decide, not exact values: 0x3465A4 is (52, 101, 164), and 164
// exceeds both 52 + 40 and 101 + 20, so it is Blue. Black, white and greys have equal channels and
// are Neither.
Square SquareOf(uint32_t colour) {
  const int r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0);
  if (r > g + 60 && r > b + 60) return Square::Red;
  if (b > r + 40 && b > g + 20) return Square::Blue;
  return Square::Neither;
}

// Text colours nearer the background than this draw nothing a reader could see.
constexpr double kLeastInk = 48;

}  // namespace

double ColourDistance(uint32_t a, uint32_t b) {
  double sum = 0;
  for (int shift : {16, 8, 0}) {
    const double d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return std::sqrt(sum);
}

std::string CheckerboardText(int columns, int rows) {
  std::string out = "\033[?25l";
  for (int row = 0; row < rows; ++row) {
    // Each row is addressed by itself, counting from 1, so the pattern needs neither newlines,
    // which could scroll it, nor line wrapping.
    out += "\033[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < columns; ++column)
      out += (row + column) % 2 == 0 ? "\033[41m " : "\033[44m ";
  }
  return out + "\033[0m";
}

Result<CellGrid> FindCellGrid(const Screenshot& shot, int columns, int rows) {
  // The box starts inside out: the first coloured pixel sets all four edges, and right stays -1
  // when there is none.
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (SquareOf(shot.At(x, y)) != Square::Neither) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return Error{"no checkerboard on the screen"};
  // For 80 x 25 cells, a box of 640 x 400 pixels gives cells of 8 x 16; a remainder means the box
  // is not the checkerboard alone.
  const int width = right - left + 1, height = bottom - top + 1;
  if (width % columns != 0 || height % rows != 0)
    return Error{"the checkerboard is " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, not whole cells of " + std::to_string(columns) + " x " +
                 std::to_string(rows)};
  const CellGrid grid{left, top, width / columns, height / rows, columns, rows};
  // A divisible size does not prove the pattern, so the centre pixel of every cell must have its
  // expected colour too.
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const int x = left + column * grid.cellWidth + grid.cellWidth / 2;
      const int y = top + row * grid.cellHeight + grid.cellHeight / 2;
      const Square wanted = (row + column) % 2 == 0 ? Square::Red : Square::Blue;
      if (SquareOf(shot.At(x, y)) != wanted)
        return Error{"cell " + std::to_string(column) + "," + std::to_string(row) +
                     " is not the checkerboard's"};
    }
  return grid;
}

int GlyphMask::Count() const { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }

ShownCell ReadCell(const Screenshot& shot, const CellGrid& grid, int column, int row) {
  const int x0 = grid.left + column * grid.cellWidth, y0 = grid.top + row * grid.cellHeight;
  std::map<uint32_t, int> counts;
  for (int y = y0; y < y0 + grid.cellHeight; ++y)
    for (int x = x0; x < x0 + grid.cellWidth; ++x) ++counts[shot.At(x, y)];
  ShownCell cell;
  // The map is ordered by colour value, so when two colours cover equally many pixels the lower
  // value becomes the background.
  cell.background = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                      return a.second < b.second;
                    })->first;
  double farthest = 0;
  cell.foreground = cell.background;
  for (const auto& [colour, count] : counts)
    if (ColourDistance(colour, cell.background) > farthest) {
      farthest = ColourDistance(colour, cell.background);
      cell.foreground = colour;
    }
  cell.mask.ink.assign(static_cast<std::size_t>(grid.cellWidth) * grid.cellHeight, false);
  // The mask is still all false here, so the cell counts as blank.
  if (farthest < kLeastInk) {
    cell.foreground = cell.background;
    return cell;
  }
  // Half way to the text colour: the same pixels whatever the colours of an antialiased glyph.
  for (int y = 0; y < grid.cellHeight; ++y)
    for (int x = 0; x < grid.cellWidth; ++x)
      cell.mask.ink[static_cast<std::size_t>(y) * grid.cellWidth + x] =
          ColourDistance(shot.At(x0 + x, y0 + y), cell.background) > farthest / 2;
  return cell;
}

std::string GlyphAlphabet::Text(const std::vector<std::string>& characters, int columns) {
  std::string out = "\033[0m\033[H\033[2J";
  for (std::size_t i = 0; i < characters.size(); ++i) {
    // The constructor finds character i at column i % columns and row i / columns, so the grid it
    // gets must have this same number of columns.
    if (i % columns == 0) out += "\033[" + std::to_string(i / columns + 1) + ";1H";
    out += characters[i];
  }
  return out;
}

GlyphAlphabet::GlyphAlphabet(const Screenshot& shot, const CellGrid& grid,
                             std::vector<std::string> characters)
    : characters_(std::move(characters)) {
  for (std::size_t i = 0; i < characters_.size(); ++i)
    masks_.push_back(
        ReadCell(shot, grid, static_cast<int>(i % grid.columns), static_cast<int>(i / grid.columns))
            .mask);
}

std::vector<std::string> GlyphAlphabet::Nearest(const GlyphMask& mask) const {
  std::vector<std::string> nearest;
  // One more than the largest possible distance, so even a mask that differs in every pixel is
  // accepted as a first candidate.
  std::size_t best = mask.ink.size() + 1;
  for (std::size_t i = 0; i < masks_.size(); ++i) {
    if (masks_[i].ink.size() != mask.ink.size()) continue;
    std::size_t distance = 0;
    for (std::size_t p = 0; p < mask.ink.size(); ++p) distance += masks_[i].ink[p] != mask.ink[p];
    // Distances 3, 1, 1 leave the second and third characters: the 1 clears the list, and the
    // equal one joins it.
    if (distance < best) best = distance, nearest.clear();
    if (distance == best) nearest.push_back(characters_[i]);
  }
  return nearest;
}

std::string GlyphAlphabet::Read(const GlyphMask& mask) const {
  const std::vector<std::string> nearest = Nearest(mask);
  return nearest.empty() ? "?" : nearest.front();
}

}  // namespace vampires::testing
