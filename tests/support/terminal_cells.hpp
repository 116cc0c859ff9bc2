#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vampires::testing {

// What a terminal's cells end up as after the front-end's output: each cell's UTF-8 text, the
// SGR parameters in force when it was written and whether they set a black background. Image
// sequences (DCS, APC) paint no cells. Written from the escape sequences' rules, independent of the
// renderer it checks.
struct TerminalCells {
  int columns = 0;
  int rows = 0;
  std::vector<std::string> text;  // `blank` where nothing was written
  std::vector<std::string> sgr;
  std::vector<bool> black;
  bool overflow = false;  // something was written outside the window
  bool cleared = false;   // the window was erased (ED)

  const std::string& TextAt(int column, int row) const {
    return text[static_cast<std::size_t>(row) * columns + column];
  }
  // The row as one character a cell, '#' for a cell that is not one byte (braille, or nothing).
  std::string Row(int row) const;
  // The foreground of cell `at`: the SGR parameter after a leading reset ("0;97;40" is 97).
  int Foreground(std::size_t at) const;
};

// Whether SGR parameters such as "0;97;40", "48;5;16" or "48;2;0;0;0" leave the background black.
bool BlackBackground(const std::string& parameters);

// `out` as it lands on a terminal of `columns` x `rows`, the cursor starting at the top left.
TerminalCells PaintTerminal(std::string_view out, int columns, int rows,
                            const std::string& blank = "");

}  // namespace vampires::testing
