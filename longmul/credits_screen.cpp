#include "longmul/credits_screen.hpp"

#include <array>
#include <string_view>

#include "common/maker_credits.hpp"
#include "common/pc_colours.hpp"
#include "common/screen_toolkit.hpp"

namespace vampires {

namespace {
// Every text but "<Enter>" hangs from this cell.
constexpr int kAnchorColumn = 25, kAnchorRow = 15;
}  // namespace

void ShowCredits(Console& con) {
  con.ClearScreen();  // in the colours in force: white on blue from both callers
  WriteLine(con, kAnchorColumn, kAnchorRow - 4, "Dravolin");
  con.MoveCursor(kAnchorColumn, kAnchorRow - 3);
  con.WriteText(" with Numeric Display - 18 Digits ");
  con.SetTextColor(kLightGrey);
  con.WriteText("");
  con.WriteLineEnd();
  con.SetTextColor(kWhite);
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
