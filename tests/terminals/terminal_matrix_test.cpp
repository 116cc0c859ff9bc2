// The programs in each terminal emulator of the matrix, as Debian ships it, on a virtual display
// of its own. A shell script in the window paints a checkerboard (where the cells are) and an
// alphabet (what the terminal's glyphs look like), then runs the programs one after another,
// explore6 three times, left each time another way. Keys are typed through the X server;
// screenshots are read back cell by cell and compared with the screens of the same keys in the
// scripted front-end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_body.hpp"
#include "explorers/explorer_programs.hpp"
#include "frontends/terminal/cp437.hpp"
#include "longmul/run_loop.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/real_part.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/terminal_emulators.hpp"
#include "tests/support/virtual_display.hpp"
#include "tests/support/window_cells.hpp"
#include "tests/support/window_screens.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace testing {
// For the test's names and messages.
void PrintTo(const TerminalEmulator& terminal, std::ostream* os) { *os << terminal.name; }
}  // namespace testing
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CellGrid;
using testing::GlyphAlphabet;
using testing::PlotMeans;
using testing::Quote;
using testing::ReadFileText;
using testing::Screenshot;
using testing::TerminalEmulator;

// A key as the scripted front-end names it and as the X server types it.
struct Key {
  const char* script;
  const char* keysym;
};

// One run of a program: the keys through it and out of it, and its exit status.
struct ProgramRun {
  const char* name;
  const char* program;
  ProgramBody body;
  std::vector<Key> keys;
  int status;
};

// explore6 through its listing and plot by letters and Enter, then left by Esc and by Ctrl-C
// (Ctrl-Break); the other programs' first screens, and each program's credits.
const std::vector<ProgramRun>& ProgramRuns() {
  static const std::vector<ProgramRun> runs = {
      {"explore6 letters",
       "explore6",
       RunExplore6,
       {{"P", "P"},
        {"<Enter>", "Return"},
        {"<Enter>", "Return"},
        {"<Enter>", "Return"},
        {"x", "x"},
        {"q", "q"},
        {"<Enter>", "Return"}},
       0},
      {"explore6 escape", "explore6", RunExplore6, {{"<Esc>", "Escape"}, {"a", "a"}}, 0},
      {"explore6 break", "explore6", RunExplore6, {{"<Break>", "ctrl+c"}}, 255},
      {"explore8", "explore8", RunExplore8, {{"Q", "Q"}, {"<Enter>", "Return"}}, 0},
      {"explore10", "explore10", RunExplore10, {{"<Esc>", "Escape"}, {"x", "x"}}, 0},
      {"longmul18", "longmul18", RunLoop, {{"q", "q"}, {"<Enter>", "Return"}, {"a", "a"}}, 0},
  };
  return runs;
}

// The script in the window. Each step says its name in `state` and waits for the test to make
// `go.NAME`; the shell's own state (stty) and the keys it reads are kept in files. It ends once
// the test's folder is gone, so that no tmux or screen session outlives the test.
std::string DriverScript() {
  // Ctrl-C reaches the whole foreground group: the script lives on, as an interactive shell does.
  std::string script = R"sh(cd "$(dirname "$0")"
trap : INT
step() { echo "$1" > state.new; mv state.new state
  while [ ! -e "go.$1" ]; do [ -e driver.sh ] || exit 0; sleep 0.02; done; }
keys() { echo "keys.$1" > state.new; mv state.new state; IFS= read -r line
  printf '%s' "$line" | od -An -tx1 | tr -d ' \n' > "keys.new"; mv keys.new "keys.$1"; }
stty size > size
step size
cat checkerboard.txt
step grid
cat alphabet.txt
step alphabet
printf '\033[0m\033[H\033[2J\033[?25h'
keys 0
stty -g > stty.new; mv stty.new stty.0
run=1
while [ -e "program.$run" ]; do
  printf '\033[H\033[2J'
  printf 'ready\n'
  step "ready.$run"
  VAMPIRES_PACE=full "$(cat "program.$run")"
  echo $? > "status.$run"
  stty -g > "stty.$run"
  step "ended.$run"
  keys "$run"
  run=$((run + 1))
done
echo done > state
while [ -e driver.sh ]; do sleep 0.1; done
)sh";
  return script;
}

class Window {
 public:
  Window(const TerminalEmulator& terminal, const fs::path& dir) : terminal_(terminal), dir_(dir) {}

  // Starts the display and the terminal in it; the error says why the terminal did not start.
  Status Start() {
    auto display = testing::VirtualDisplay::Start(terminal_.display);
    if (!display) return Error{display.error()};
    display_.emplace(std::move(*display));
    const fs::path home = dir_ / "home";
    for (const fs::path& d : {home, home / "runtime", home / "screen"}) {
      fs::create_directories(d);
      chmod(d.c_str(), 0700);
    }
    Write("driver.sh", DriverScript());
    testing::ChildLaunch launch;
    // The terminal's complaints go to a file, to say why it did not start.
    launch.command = {"sh", "-c", "exec \"$@\" 2>" + Quote((dir_ / "terminal.log").string()), "sh"};
    for (const std::string& word : terminal_.command({(dir_ / "driver.sh").string()}))
      launch.command.push_back(word);
    launch.env = testing::StockEnvironment(home, display_->name());
    launch.env.insert(launch.env.end(), terminal_.env.begin(), terminal_.env.end());
    launch.unset = testing::VariablesLeftOut();
    launch.workDir = dir_;
    if (const Status started = process_.Start(launch); !started) return started;
    std::optional<int> ended;
    testing::WaitFor([&] { return Read("state") == "size\n" || (ended = process_.Poll()); }, 60s,
                     20ms);
    if (Read("state") == "size\n") return Ok();
    std::string log = ReadFileText(dir_ / "terminal.log");
    if (log.size() > 400) log = "..." + log.substr(log.size() - 400);
    while (!log.empty() && log.back() == '\n') log.pop_back();
    return Error{terminal_.name +
                 (ended ? " ended with status " + std::to_string(*ended) + " before its shell ran"
                        : " did not run its shell within a minute") +
                 (log.empty() ? "" : ": " + log)};
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const { return ReadFileText(dir_ / name); }
  bool WaitState(const std::string& name, std::chrono::milliseconds limit = 30s) const {
    return testing::WaitFor([&] { return Read("state") == name + "\n"; }, limit, 20ms);
  }
  void Go(const std::string& name) const { Write("go." + name, ""); }
  bool WaitFile(const std::string& name) const {
    return testing::WaitFor([&] { return fs::exists(dir_ / name); }, 30s, 20ms);
  }

  std::optional<Screenshot> Shot() const { return display_->Shot(); }
  // Takes screenshots until one passes `differs` (which says what is wrong, or nothing); the
  // last difference when none did within the limit.
  std::string ShotUntil(const std::function<std::string(const Screenshot&)>& differs,
                        std::optional<Screenshot>* kept = nullptr,
                        std::chrono::milliseconds limit = 30s) const {
    std::string last = "no screenshot";
    std::optional<Screenshot> shot;
    testing::WaitFor(
        [&] {
          shot = Shot();
          if (!shot) return false;
          last = differs(*shot);
          if (kept) *kept = shot;
          return last.empty();
        },
        limit, 100ms);
    if (!last.empty() && shot) Keep(*shot);
    return last;
  }
  // VAMPIRES_TERMINAL_SHOTS names a folder for the screenshots of failed waits (as PPM).
  void Keep(const Screenshot& shot) const {
    const char* folder = std::getenv("VAMPIRES_TERMINAL_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    static int count = 0;
    std::ofstream out(fs::path(folder) / (terminal_.name + "-" + std::to_string(++count) + ".ppm"),
                      std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (uint32_t pixel : shot.rgb)
      out << static_cast<char>(pixel >> 16) << static_cast<char>(pixel >> 8 & 255)
          << static_cast<char>(pixel & 255);
  }
  void Key(const std::string& keysym) const {
    // Without a window manager keys go to the window under the pointer.
    display_->MoveMouse(pointerX_, pointerY_);
    display_->Key(keysym);
  }
  void PointAt(const CellGrid& grid) {
    pointerX_ = grid.left + grid.columns * grid.cellWidth / 2;
    pointerY_ = grid.top + grid.rows * grid.cellHeight / 2;
  }

 private:
  const TerminalEmulator& terminal_;
  fs::path dir_;
  std::optional<testing::VirtualDisplay> display_;
  testing::ChildProcess process_;
  int pointerX_ = 20, pointerY_ = 20;
};

// The characters a screen may show: printable ASCII, the screens' own, and the braille cells.
std::vector<std::string> AlphabetFor(const std::vector<testing::ScriptedResult>& runs) {
  std::vector<std::string> characters;
  std::set<std::string> seen;
  const auto add = [&](const std::string& c) {
    if (seen.insert(c).second) characters.push_back(c);
  };
  for (char c = 32; c < 127; ++c) add(std::string(1, c));
  for (const auto& run : runs)
    for (const auto& screen : run.screens)
      for (const Cell& cell : screen.text.cells)
        add(std::string(Cp437ToUtf8(static_cast<uint8_t>(cell.ch))));
  for (unsigned code = 0x2800; code < 0x2900; ++code)
    add({static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
         static_cast<char>(0x80 | (code & 0x3F))});
  return characters;
}

class TerminalMatrixTest : public ::testing::TestWithParam<TerminalEmulator> {};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMatrixTest,
                         ::testing::ValuesIn(testing::TerminalEmulators()),
                         [](const auto& info) { return info.param.name; });

TEST_P(TerminalMatrixTest, ProgramsReadRightExplore6PlotsAndTheTerminalIsAsItWas) {
  const TerminalEmulator& terminal = GetParam();
  // Where the real part is missing the test says so once and skips; CI has it all and fails.
  const auto cannot = [&](const std::string& why) {
    if (testing::InContinuousIntegration())
      return ::testing::AssertionFailure() << terminal.name << ": " << why;
    return ::testing::AssertionSuccess() << terminal.name << " is not tried: " << why;
  };
  for (const std::string& tool : terminal.tools)
    if (!testing::OnPath(tool)) {
      const auto said =
          cannot(tool + " is not installed (Debian package " + terminal.package + ")");
      ASSERT_TRUE(said);
      GTEST_SKIP() << said.message();
    }
  if (const auto missing = testing::VirtualDisplay::MissingTool()) {
    const auto said = cannot(*missing + " is not installed");
    ASSERT_TRUE(said);
    GTEST_SKIP() << said.message();
  }
  testing::ScopedWorkDir dir;
  fs::copy_file(fs::path(VAMPIRES_RUN_DIR) / "vamp6gph.dat", dir.path() / "vamp6gph.dat");
  Window window(terminal, dir.path());
  std::vector<testing::ScriptedResult> expected;
  for (std::size_t r = 0; r < ProgramRuns().size(); ++r) {
    const ProgramRun& run = ProgramRuns()[r];
    const fs::path program = fs::path(VAMPIRES_RUN_DIR) / run.program;
    ASSERT_TRUE(fs::exists(program)) << program << " is not built";
    window.Write("program." + std::to_string(r + 1), program.string());
    std::string script;
    for (const Key& key : run.keys) script += key.script;
    expected.push_back(testing::RunScripted(run.body, script));
    ASSERT_EQ(expected.back().status, run.status) << run.name;
  }

  if (const Status started = window.Start(); !started) {
    const auto said = cannot(started.error());
    ASSERT_TRUE(said);
    GTEST_SKIP() << said.message();
  }

  // Where the cells are.
  int columns = 0, rows = 0;
  std::istringstream(window.Read("size")) >> rows >> columns;
  ASSERT_GE(columns, 80);
  ASSERT_GE(rows, 25);
  window.Write("checkerboard.txt", testing::CheckerboardText(columns, rows));
  window.Go("size");
  ASSERT_TRUE(window.WaitState("grid"));
  std::optional<CellGrid> grid;
  const std::string noGrid = window.ShotUntil([&](const Screenshot& shot) {
    const auto found = testing::FindCellGrid(shot, columns, rows);
    if (!found) return found.error();
    grid = *found;
    return std::string();
  });
  ASSERT_EQ(noGrid, "") << "the checkerboard of " << columns << " x " << rows << " cells";
  window.PointAt(*grid);

  // What its glyphs look like: the alphabet drawn twice alike, the checkerboard gone.
  const std::vector<std::string> characters = AlphabetFor(expected);
  window.Write("alphabet.txt", GlyphAlphabet::Text(characters, columns));
  window.Go("grid");
  ASSERT_TRUE(window.WaitState("alphabet"));
  std::optional<Screenshot> alphabetShot, previous;
  const std::string unsteady = window.ShotUntil(
      [&](const Screenshot& shot) {
        const bool steady = previous && previous->rgb == shot.rgb;
        previous = shot;
        if (testing::FindCellGrid(shot, columns, rows)) return std::string("checkerboard");
        return std::string(steady ? "" : "changing");
      },
      &alphabetShot);
  ASSERT_EQ(unsteady, "") << "the alphabet";
  const GlyphAlphabet alphabet(*alphabetShot, *grid, characters);
  window.Go("alphabet");

  // How the shell reads keys before the program: an arrow key and a letter, then Enter.
  const auto typeLine = [&](const std::string& state) {
    EXPECT_TRUE(window.WaitState(state));
    window.Key("Up");
    window.Key("k");
    window.Key("Return");
    EXPECT_TRUE(window.WaitFile(state)) << "the shell did not read the line";
  };
  typeLine("keys.0");
  ASSERT_TRUE(window.WaitFile("stty.0"));
  const std::string shellKeys = window.Read("keys.0");
  const std::string shellStty = window.Read("stty.0");

  std::optional<Screenshot> firstBefore;
  for (std::size_t r = 0; r < ProgramRuns().size(); ++r) {
    const ProgramRun& run = ProgramRuns()[r];
    const testing::ScriptedResult& scripted = expected[r];
    const std::string n = std::to_string(r + 1);
    SCOPED_TRACE(run.name);
    ASSERT_TRUE(window.WaitState("ready." + n));
    // The shell's screen before the program, the cursor shown: the same again after it, and
    // before the next program (in the terminal's own colours again).
    std::optional<Screenshot> before;
    const std::string notReady = window.ShotUntil(
        [&](const Screenshot& shot) {
          if (firstBefore) return testing::CellsDifference(*firstBefore, shot, *grid);
          const std::string head = "ready";
          for (std::size_t i = 0; i < head.size(); ++i) {
            const auto cell = testing::ReadCell(shot, *grid, static_cast<int>(i), 0);
            if (alphabet.Read(cell.mask) != std::string(1, head[i])) return "row 1 is not " + head;
          }
          // The cursor: a block, a bar or an outline, unlike the empty cell beside it.
          const auto cursor = testing::ReadCell(shot, *grid, 0, 1);
          const auto empty = testing::ReadCell(shot, *grid, 2, 1);
          if (cursor.blank() && cursor.background == empty.background)
            return std::string("no cursor");
          return std::string();
        },
        &before);
    ASSERT_EQ(notReady, "") << "the shell's screen before the program";
    if (!firstBefore) firstBefore = before;
    window.Go("ready." + n);

    for (std::size_t k = 0; k < run.keys.size(); ++k) {
      const CapturedScreen& screen = scripted.screens[k];
      SCOPED_TRACE("screen " + std::to_string(k + 1) + ", before " + run.keys[k].script);
      std::string differs;
      if (!screen.graphics) {
        differs = window.ShotUntil([&](const Screenshot& shot) {
          return testing::TextScreenDifference(shot, *grid, alphabet, screen.text,
                                               terminal.trueColour);
        });
      } else if (terminal.plot == PlotMeans::Braille) {
        differs = window.ShotUntil([&](const Screenshot& shot) {
          return testing::BrailleDifference(shot, *grid, alphabet, *screen.framebuffer);
        });
      } else {
        differs = window.ShotUntil([&](const Screenshot& shot) {
          return testing::ImageDifference(shot, *grid, *screen.framebuffer);
        });
      }
      ASSERT_EQ(differs, "");
      window.Key(run.keys[k].keysym);
    }

    ASSERT_TRUE(window.WaitState("ended." + n)) << "the program did not end";
    EXPECT_EQ(window.Read("status." + n), std::to_string(run.status) + "\n");
    EXPECT_EQ(window.Read("stty." + n), shellStty) << "the terminal's modes";
    // The cursor as it was too, once it blinks on where it blinks.
    if (terminal.keepsNoScreen.empty()) {
      const std::string changed = window.ShotUntil(
          [&](const Screenshot& shot) { return testing::CellsDifference(*before, shot, *grid); });
      EXPECT_EQ(changed, "") << "the shell's screen after the program";
    } else if (r == 0) {
      std::cout << "The shell's screen is not compared after the program: "
                << terminal.keepsNoScreen << "\n";
    }
    window.Go("ended." + n);
    typeLine("keys." + n);
    EXPECT_EQ(window.Read("keys." + n), shellKeys) << "the keys the shell reads after it";
  }
}

}  // namespace
}  // namespace vampires
