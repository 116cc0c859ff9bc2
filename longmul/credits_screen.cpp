#include "credits_screen.hpp"

#include <array>
#include <string_view>

#include "screen_toolkit.hpp"

namespace vampires {

namespace {
// Honest lines about this software; the first follows "Program by: " (44 cells from column 37),
// the others stand from column 37 (44 cells).
constexpr std::array<std::string_view, 6> kMakerCredits = {
    "The vampire number explorers",    // who made it
    "Free teaching software",          // what it is
    "Source and README: the project",  // where it lives
    "Runs in an 80 x 25 terminal",     // where it runs
    "Questions: see the README file",  // how to ask
    "oeis.org/A014575",                // the public table of vampire numbers
};

// Every text but "<Enter>" hangs from this cell.
constexpr int kAnchorColumn = 25, kAnchorRow = 15;

void WriteLine(Console& con, int column, int row, std::string_view text) {
  con.MoveCursor(column, row);
  con.WriteText(text);
  con.WriteLineEnd();
}
}  // namespace

void ShowCredits(Console& con) {
  con.ClearScreen();  // in the colours in force: white on blue from both callers
  WriteLine(con, kAnchorColumn, kAnchorRow - 4, "Dravolin");
  con.MoveCursor(kAnchorColumn, kAnchorRow - 3);
  con.WriteText(" with Numeric Display - 18 Digits ");
  con.SetTextColor(7);
  con.WriteText("");
  con.WriteLineEnd();
  con.SetTextColor(15);
  con.MoveCursor(kAnchorColumn, kAnchorRow);
  con.WriteText("Program by: ");
  con.WriteText(kMakerCredits[0]);
  con.WriteLineEnd();
  const int indented = kAnchorColumn + 12;
  WriteLine(con, indented, kAnchorRow + 1, kMakerCredits[1]);
  WriteLine(con, indented, kAnchorRow + 2, kMakerCredits[2]);
  WriteLine(con, indented, kAnchorRow + 3, kMakerCredits[3]);
  WriteLine(con, indented, kAnchorRow + 4, kMakerCredits[4]);
  WriteLine(con, indented, kAnchorRow + 5, "visit");
  WriteLine(con, indented, kAnchorRow + 6, kMakerCredits[5]);
  con.MoveCursor(70, 24);
  con.WriteText("<Enter>");
  (void)con.ReadKey();
  // The cycles hide the cursor; the user's terminal gets it back.
  SwitchCursor(con, '+');
  con.EndProgram(0);
}

}  // namespace vampires
