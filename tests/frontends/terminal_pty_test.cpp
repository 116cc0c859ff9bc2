// Real programs in a real pseudo-terminal: tmux runs explore6 in an 80 x 25 pane; the test reads
// the pane back (text and colours), types keys, sends signals, and compares the terminal's settings
// before and after the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_command.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/tmux_pane.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vampires::testing::OnPath;
using vampires::testing::Shell;
using vampires::testing::TmuxPane;
using vampires::testing::WaitFor;

class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(fs::path(VAMPIRES_RUN_DIR) / "explore6"))
      GTEST_SKIP() << "explore6 is not built in " << VAMPIRES_RUN_DIR;
  }
};

constexpr const char* kMenuEntry = "Search for Six Digit Vampires.";

TEST_F(TerminalPty, MenuInColoursArrowsTakenEscQuitsAndTheTerminalIsGivenBack) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "1 0\n")
      << "alternate screen, no cursor";

  const std::string text = pane.Capture();
  EXPECT_NE(text.find("Quorvane"), std::string::npos) << text;
  // As tmux saw the colours, from its TERM of 256 colours: light grey (248) around the blue box
  // (19) and its black shadow (16), the title white (231) on blue, each entry's hot letter white,
  // the rest blue.
  const std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("\x1b[48;5;248m"), std::string::npos) << coloured;
  EXPECT_NE(
      coloured.find("           \x1b[48;5;19m                 \x1b[38;5;231mQuorvane\x1b[38;5;19m"),
      std::string::npos)
      << coloured;
  EXPECT_NE(coloured.find("\x1b[48;5;16m \x1b[48;5;248m"), std::string::npos) << "the shadow";
  EXPECT_NE(coloured.find("\x1b[38;5;231mS\x1b[38;5;19mearch for Six Digit Vampires."),
            std::string::npos);
  EXPECT_NE(coloured.find("\x1b[38;5;231mP\x1b[38;5;19mlot Graph"), std::string::npos);

  // Arrow keys are keys of their own: were one taken for Esc and two letters, the menu would
  // quit to the credits.
  // (Their second codes, H K M G O, are no menu keys: the menu is drawn again.)
  pane.Keys("Up Left Right Home End");
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(pane.Capture().find(kMenuEntry), std::string::npos) << pane.Capture();

  // A lone Esc quits like Q: the credits, then any key ends the program with status 0.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry)) << pane.Capture();
  pane.Keys("x");
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n") << "main screen, cursor shown";
}

TEST_F(TerminalPty, SixteenColoursKeepTheHotLettersReadable) {
  // The terminal's light grey (47) is near its white: a hot letter gets the dark grey (100)
  // behind it, the rest of the menu stays as it was.
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6", 80, 25, "VAMPIRES_COLOURS=16")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  const std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("           \x1b[44m                 \x1b[97mQuorvane\x1b[34m"),
            std::string::npos)
      << coloured;
  EXPECT_NE(coloured.find("\x1b[40m \x1b[47m"), std::string::npos) << "the shadow";
  EXPECT_NE(coloured.find("\x1b[97m\x1b[100mS\x1b[34m\x1b[47mearch for Six Digit Vampires."),
            std::string::npos)
      << coloured;
  Shell("kill -TERM " + pane.Pid());
  EXPECT_EQ(pane.Status(), 128 + 15);
}

// The SGR parameters of every sequence in `text`.
std::vector<int> SgrParameters(std::string_view text) {
  std::vector<int> parameters;
  for (std::size_t at = text.find("\x1b["); at != std::string_view::npos;
       at = text.find("\x1b[", at + 1)) {
    const std::size_t end = text.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || text[end] != 'm') continue;
    std::istringstream list{std::string(text.substr(at + 2, end - at - 2))};
    for (std::string number; std::getline(list, number, ';');)
      parameters.push_back(number.empty() ? 0 : std::stoi(number));
  }
  return parameters;
}

TEST_F(TerminalPty, NoColorShowsTheMenuWithoutColourItsHotLettersSetOff) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6", 80, 25, "NO_COLOR=1")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  const std::string shown = pane.Capture(true);
  for (const int parameter : SgrParameters(shown))
    EXPECT_FALSE((parameter >= 30 && parameter <= 38) || (parameter >= 40 && parameter <= 48) ||
                 (parameter >= 90 && parameter <= 107))
        << "colour " << parameter << " in\n"
        << shown;
  // The entry's hot letter bold and underlined, the rest of it reversed: the menu's bar.
  const std::size_t rest = shown.find("earch for Six Digit Vampires.");
  ASSERT_NE(rest, std::string::npos) << shown;
  const std::size_t letter = shown.rfind('S', rest);
  const std::size_t lineStart = shown.rfind('\n', letter) + 1;
  ASSERT_NE(letter, std::string::npos);
  const std::string_view entry = std::string_view(shown).substr(lineStart, rest - lineStart);
  const std::vector<int> before = SgrParameters(entry.substr(0, letter - lineStart)),
                         after = SgrParameters(entry.substr(letter - lineStart));
  EXPECT_NE(std::find(before.begin(), before.end(), 1), before.end()) << entry;
  EXPECT_NE(std::find(before.begin(), before.end(), 4), before.end()) << entry;
  EXPECT_NE(std::find(after.begin(), after.end(), 7), after.end()) << entry;
  Shell("kill -TERM " + pane.Pid());
  EXPECT_EQ(pane.Status(), 128 + 15);
}

// The search's pace, as a person at the terminal sees it: watchable by default, at once with
// --pace full, twice as fast with --pace 2 (a ratio of two runs side by side, not a fixed time).
constexpr const char* kClosingMessage = "Of the 156 candidates found,";
constexpr const char* kEleventhCandidate = "   11. ";

TEST_F(TerminalPty, PaceFullEndsTheSearchAtOnce) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6 --pace full")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("S");
  EXPECT_TRUE(pane.ScreenShows(kClosingMessage, 1s)) << pane.Capture();
  Shell("kill -TERM " + pane.Pid());
  EXPECT_EQ(pane.Status(), 128 + 15);
}

TEST_F(TerminalPty, DefaultPaceIsWatchableAndPaceTwoTakesHalfAsLong) {
  TmuxPane normal, twice;
  ASSERT_TRUE(vampires::testing::Succeeded(normal.Start("explore6")));
  ASSERT_TRUE(vampires::testing::Succeeded(twice.Start("explore6 --pace 2")));
  ASSERT_TRUE(normal.ScreenShows(kMenuEntry)) << normal.Capture();
  ASSERT_TRUE(twice.ScreenShows(kMenuEntry)) << twice.Capture();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  normal.Keys("S");
  twice.Keys("S");
  std::optional<Clock::duration> normalTook, twiceTook;
  bool checkedAtThreeSeconds = false;
  while ((!normalTook || !twiceTook) && Clock::now() - start < 60s) {
    if (!twiceTook && twice.Capture().find(kEleventhCandidate) != std::string::npos)
      twiceTook = Clock::now() - start;
    if (!normalTook && normal.Capture().find(kEleventhCandidate) != std::string::npos)
      normalTook = Clock::now() - start;
    if (!checkedAtThreeSeconds && Clock::now() - start >= 3s) {
      checkedAtThreeSeconds = true;
      const std::string screen = normal.Capture();
      EXPECT_EQ(screen.find(kClosingMessage), std::string::npos) << "already done: " << screen;
      EXPECT_NE(screen.find("<Esc> to quit"), std::string::npos) << "still searching: " << screen;
      EXPECT_NE(screen.find("    1. "), std::string::npos) << "the first page fills: " << screen;
    }
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(normalTook && twiceTook) << normal.Capture() << twice.Capture();
  const double ratio = std::chrono::duration<double>(*twiceTook).count() /
                       std::chrono::duration<double>(*normalTook).count();
  EXPECT_GT(ratio, 0.35);
  EXPECT_LT(ratio, 0.65);
  for (TmuxPane* pane : {&normal, &twice}) {
    Shell("kill -TERM " + pane->Pid());
    EXPECT_EQ(pane->Status(), 128 + 15);
  }
}

TEST_F(TerminalPty, ALargerWindowShowsTheMenuAndABraillePlotWithoutResidue) {
  // tmux answers without sixel: the plot comes in braille, over the whole 120 x 40 window.
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6", 120, 40)));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  // The menu in the middle of the window, as the plot is: 20 columns and 7 rows further than in
  // an 80 x 25 one.
  {
    TmuxPane stock;
    ASSERT_TRUE(vampires::testing::Succeeded(stock.Start("explore6")));
    ASSERT_TRUE(stock.ScreenShows(kMenuEntry)) << stock.Capture();
    const auto where = [](const std::string& screen) {
      std::istringstream lines(screen);
      int row = 0;
      for (std::string line; std::getline(lines, line); ++row)
        if (const std::size_t at = line.find(kMenuEntry); at != std::string::npos)
          return std::pair(row, static_cast<int>(at));
      return std::pair(-1, -1);
    };
    const auto [stockRow, stockColumn] = where(stock.Capture());
    const auto [row, column] = where(pane.Capture());
    EXPECT_EQ(row, stockRow + 7) << pane.Capture();
    EXPECT_EQ(column, stockColumn + 20) << pane.Capture();
    Shell("kill -TERM " + stock.Pid());
  }
  pane.Keys("P");
  // The listing of vamp6gph.dat, a key a page, then the plot. A key goes only to a page the pane
  // shows (its prompt up, other than the last): one more would end the plot as soon as it shows.
  // The plot's caption, in quotes: the menu names the Tallomere too, and may still show.
  const std::string caption = "\"The Tallomere\"";
  std::string shown, lastPage;
  for (int page = 0; page < 20 && shown.find(caption) == std::string::npos; ++page) {
    ASSERT_TRUE(WaitFor([&] {
      shown = pane.Capture();
      return shown.find(caption) != std::string::npos ||
             (shown.find("<Enter>") != std::string::npos && shown != lastPage);
    })) << "no next page nor the plot:\n"
        << shown;
    if (shown.find(caption) == std::string::npos) {
      lastPage = shown;
      pane.Keys("a");
    }
  }
  // The plot, once the pane has all of it: nothing but blanks after each caption, and on the rows
  // around them over the captions' width (the font's pixels leave no dots behind), and the labels.
  const auto plotFaults = [](const std::string& screen) {
    std::istringstream lines(screen);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    std::string faults;
    if (rows.size() < 39u) return std::string("only ") + std::to_string(rows.size()) + " rows";
    int captionRow = -1;
    std::size_t captionAt = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if ((captionAt = rows[r].find("\"The Tallomere\"")) != std::string::npos) {
        captionRow = static_cast<int>(r);
        break;
      }
    if (captionRow < 1 || captionRow + 3 >= static_cast<int>(rows.size()))
      return std::string("no caption");
    for (int r = captionRow - 1; r <= captionRow + 3; ++r) {
      std::string row = rows[r];
      for (const char* caption : {"\"The Tallomere\"", "6 Digit Numbers"})
        if (const std::size_t at = row.find(caption); at != std::string::npos)
          row.replace(at, std::string(caption).size(),
                      std::string(std::string(caption).size(), ' '));
      if (row.find_first_not_of(' ', captionAt > 0 ? captionAt - 1 : 0) != std::string::npos)
        faults += "residue on row " + std::to_string(r) + ": " + rows[r] + "\n";
    }
    for (const char* label : {"1000", "750", "500", "250", "6 Digit Numbers"})
      if (screen.find(label) == std::string::npos)
        faults += std::string("no label ") + label + "\n";
    return faults;
  };
  ASSERT_TRUE(WaitFor([&] { return plotFaults(shown = pane.Capture()).empty(); }))
      << plotFaults(shown) << shown;
  pane.Keys("x");
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  Shell("kill -TERM " + pane.Pid());
  EXPECT_EQ(pane.Status(), 128 + 15);
}

TEST_F(TerminalPty, EndingSignalsGiveTheTerminalBack) {
  // Each signal ends the program with its default action, after the terminal is restored.
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"TERM", 15}, {"HUP", 1}, {"QUIT", 3}, {"SEGV", 11}, {"ABRT", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxPane pane;
    ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6")));
    ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
    Shell(std::string("kill -") + c.name + " " + pane.Pid());
    EXPECT_EQ(pane.Status(), 128 + c.number);
    EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
  }
}

TEST_F(TerminalPty, CtrlCIsCtrlBreak) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("C-c");
  EXPECT_EQ(pane.Status(), 255);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

TEST_F(TerminalPty, DownArrowIsZeroThenP) {
  // The second code of Down is 80, the letter P: at the menu it starts the plot.
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("Down");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry)) << pane.Capture();
  Shell("kill -TERM " + pane.Pid());
  EXPECT_NE(pane.Status(), -1);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
}

TEST_F(TerminalPty, SuspendGivesTheTerminalBackAndResumeRedraws) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6")));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("C-z");
  EXPECT_EQ(pane.SettingsWhileStopped(), pane.SettingsBefore());
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
  pane.Resume();
  ASSERT_TRUE(WaitFor([&] { return pane.Format("#{alternate_on}") == "1\n"; }));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("q");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry));
  pane.Keys("x");
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
}

TEST_F(TerminalPty, SmallTerminalWaitsForARoomierOne) {
  TmuxPane pane;
  ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6", 60, 20)));
  ASSERT_TRUE(pane.ScreenShows("needs a terminal of at least 80 x 25")) << pane.Capture();
  Shell(pane.Tmux("resize-window -t main -x 80 -y 25"));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("q");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry));
  pane.Keys("x");
  EXPECT_EQ(pane.Status(), 0);
}

TEST_F(TerminalPty, AStock80By24TerminalIsToldHowToGet25RowsAndQOrEscLeaves) {
  // tmux takes no window size from a program: the message stays up, and says what to do. q and
  // Esc leave as a user's own leaving from the menu does, Ctrl-C as Ctrl-Break.
  const struct {
    const char* keys;
    int status;
  } leaves[] = {{"q", 0}, {"Escape", 0}, {"C-c", 255}};
  for (const auto& [leave, status] : leaves) {
    SCOPED_TRACE(leave);
    TmuxPane pane;
    ASSERT_TRUE(vampires::testing::Succeeded(pane.Start("explore6", 80, 24)));
    ASSERT_TRUE(pane.ScreenShows("Press q, Esc or Ctrl-C to leave.")) << pane.Capture();
    const std::string screen = pane.Capture();
    for (const char* fix : {"this one is 80 x 24", "xterm -geometry 80x25", "printf '\\e[8;25;80t'",
                            "the terminal's own resize"})
      EXPECT_NE(screen.find(fix), std::string::npos) << fix << " in\n" << screen;
    pane.Keys("x Enter");  // act on nothing
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(pane.ScreenShows("Press q, Esc or Ctrl-C to leave.", 1s));
    pane.Keys(leave);
    EXPECT_EQ(pane.Status(), status);
    EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
  }
}

}  // namespace
