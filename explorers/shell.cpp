/*
 * Runs the menu loop the explorers share: draw the menu, read a key, call the matching entry, and
 * repeat until Q or Esc. Texts, keys and widths come from the settings, the work from the two
 * callbacks. The credits screen follows the loop and then the program ends, so control does not go
 * back to the caller.
 */
#include "explorers/shell.hpp"

#include "common/key.hpp"
#include "common/pc_colours.hpp"
#include "common/screen_toolkit.hpp"

namespace vampires {

namespace {
constexpr int kMenuRows[3] = {14, 17, 20};
}  // namespace

void DrawMainMenu(Console& con, const ExplorerSettings& settings) {
  con.SetTextColor(kBlue);
  con.SetBackground(kLightGrey);
  con.ClearScreen();
  DrawShadowBox(con, 3, 12, 55, 6, kBlue);
  con.MoveCursor(29, 5);
  con.SetTextColor(kWhite);
  con.SetBackground(kBlue);
  con.WriteText(settings.menuTitle);
  con.WriteLineEnd();
  con.SetBackground(kLightGrey);
  for (int i = 0; i < 3; ++i)
    DrawHotLetterLine(con, static_cast<int16_t>(settings.entryColumn),
                      static_cast<int16_t>(kMenuRows[i]), settings.entries[i]);
}

void ShowExplorerCredits(Console& con, const ExplorerSettings& settings, char& menuKey) {
  con.ClearScreen();
  DrawShadowBox(con, 6, 32, static_cast<int16_t>(settings.creditsWidth), 17, kBlue);
  con.SetTextColor(kLightGrey);
  con.SetBackground(kBlue);
  const struct {
    int row;
    std::string_view text;
  } lines[] = {
      {8, ""},
      {10, ""},
      {13, settings.makerCredits[0]},
      {14, settings.makerCredits[1]},
      {15, settings.makerCredits[2]},
      {16, settings.makerCredits[3]},
      {17, settings.makerCredits[4]},
      {19, "visit:"},
      {20, settings.makerCredits[5]},
  };
  for (const auto& line : lines) {
    con.MoveCursor(37, line.row);
    con.WriteText(line.text);
    con.WriteLineEnd();
  }
  con.SetTextColor(kBlue);
  con.SetBackground(kLightGrey);
  con.MoveCursor(70, 24);
  con.WriteText("<Enter>");
  con.WriteLineEnd();
  menuKey = con.ReadKey();
}

void RunExplorer(Console& con, const ExplorerSettings& settings, const ExplorerEntries& entries) {
  char menuKey = 0;
  do {
    SwitchCursor(con, '-');
    con.ClearScreen();
    // An entry can return with its own screen and colours in place, so the whole menu is drawn
    // again on each pass.
    DrawMainMenu(con, settings);
    menuKey = con.ReadKey();
    // Folds lower case to capitals, the only letters tested below: 'p' is 112 - 97 + 65 = 80, 'P'.
    if (menuKey >= 'a' && menuKey <= 'z') menuKey = static_cast<char>(menuKey - 'a' + 'A');
    if (menuKey == settings.firstEntryKey) entries.firstEntry();
    if (menuKey == 'P') entries.plot();
  } while (menuKey != 'Q' && menuKey != kEsc);
  ShowExplorerCredits(con, settings, menuKey);
  SwitchCursor(con, '+');
  con.EndProgram(0);
}

}  // namespace vampires
