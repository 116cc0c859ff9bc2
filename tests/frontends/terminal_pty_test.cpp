// Real programs in a real pseudo-terminal: tmux runs explore6 in an 80 x 25 pane; the test reads
// the pane back (text and colours), types keys, sends signals, and compares the terminal's settings
// before and after the program.
#include <gtest/gtest.h>

#include "tests/support/work_dir.hpp"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// One tmux server of our own (its own socket, no configuration file) with one detached session.
class TmuxPane {
 public:
  TmuxPane() {
    static int counter = 0;
    socket_ = "vampires-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    dir_ = fs::temp_directory_path() / socket_;
    fs::create_directories(dir_);
  }
  ~TmuxPane() {
    Shell(Tmux("kill-server"));
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Tmux(const std::string& args) const {
    return "tmux -L " + socket_ + " -f /dev/null " + args;
  }
  // Starts `program` (run from the run directory) in a pane of columns x rows, as a job of a
  // shell with job control (its own process group, so Ctrl-C and Ctrl-Z reach it alone). The
  // shell records `stty -g` before and after, the program's pid and its exit status, then stays.
  // A stopped program is resumed with `fg` once the test calls Resume().
  bool Start(const std::string& program, int columns = 80, int rows = 25) {
    const std::string d = Quote(dir_.string());
    const std::string script =
        "ulimit -c 0; cd " + Quote(VAMPIRES_RUN_DIR) + " || exit; stty -g > " + d + "/before; set -m; " +
        "sh -c 'echo $$ > " + dir_.string() + "/pid; exec env -u COLORTERM ./" + program + "'; " +
        "st=$?; while [ $st = 148 ]; do stty -g > " + d + "/stopped; " +
        "while [ ! -e " + d + "/go ]; do sleep 0.05; done; rm -f " + d + "/go " + d +
        "/stopped; fg > /dev/null; st=$?; done; echo $st > " + d + "/status.tmp; stty -g > " + d +
        "/after; mv " + d + "/status.tmp " + d + "/status; exec sleep 600";
    int status = 0;
    const std::string output =
        Shell(Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " +
                   std::to_string(rows) + " " + Quote("sh -c " + Quote(script))),
              &status);
    if (status != 0) {
      ADD_FAILURE() << "tmux new-session: " << output;
      return false;
    }
    Shell(Tmux("set-option -g window-size manual"));
    return WaitFor([&] { return fs::exists(dir_ / "pid"); });
  }
  // The settings the shell found while the program was stopped ("" until it is).
  std::string SettingsWhileStopped() const {
    if (!WaitFor([&] { return fs::exists(dir_ / "stopped"); })) return "";
    std::string settings;
    WaitFor([&] { return !(settings = vampires::testing::ReadFileText(dir_ / "stopped")).empty(); });
    return settings;
  }
  void Resume() const { std::ofstream(dir_ / "go").put('\n'); }
  std::string Capture(bool escapes = false) const {
    return Shell(Tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t main"));
  }
  std::string Format(const std::string& format) const {
    return Shell(Tmux("display-message -p -t main " + Quote(format)));
  }
  void Keys(const std::string& keys) const { Shell(Tmux("send-keys -t main " + keys)); }
  bool ScreenShows(const std::string& text, std::chrono::milliseconds limit = 20s) const {
    return WaitFor([&] { return Capture().find(text) != std::string::npos; }, limit);
  }
  bool ScreenLacks(const std::string& text) const {
    return WaitFor([&] { return Capture().find(text) == std::string::npos; });
  }
  // The program's exit status, once it has ended (-1 if it does not within the limit).
  int Status() const {
    if (!WaitFor([&] { return fs::exists(dir_ / "status"); })) return -1;
    return std::stoi(vampires::testing::ReadFileText(dir_ / "status"));
  }
  std::string Pid() const {
    std::string pid = vampires::testing::ReadFileText(dir_ / "pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }
  std::string SettingsBefore() const { return vampires::testing::ReadFileText(dir_ / "before"); }
  std::string SettingsAfter() const { return vampires::testing::ReadFileText(dir_ / "after"); }

 private:
  std::string socket_;
  fs::path dir_;
};

class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(fs::path(VAMPIRES_RUN_DIR) / "explore6"))
      GTEST_SKIP() << "explore6 is not built in " << VAMPIRES_RUN_DIR;
  }
};

constexpr const char* kMenuEntry = "Search for Six Digit Vampires.";

TEST_F(TerminalPty, MenuInColoursArrowsTakenEscQuitsAndTheTerminalIsGivenBack) {
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("explore6"));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "1 0\n") << "alternate screen, no cursor";

  const std::string text = pane.Capture();
  EXPECT_NE(text.find("Quorvane"), std::string::npos) << text;
  // As tmux saw the colours: light grey (47) around the blue box (44) and its black shadow (40),
  // the title white (97) on blue, each entry's hot letter white, the rest blue (34).
  const std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("\x1b[47m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("           \x1b[44m                 \x1b[97mQuorvane\x1b[34m"),
            std::string::npos)
      << coloured;
  EXPECT_NE(coloured.find("\x1b[40m \x1b[47m"), std::string::npos) << "the shadow";
  EXPECT_NE(coloured.find("\x1b[97mS\x1b[34mearch for Six Digit Vampires."), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[97mP\x1b[34mlot Graph"), std::string::npos);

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
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n")
      << "main screen, cursor shown";
}

TEST_F(TerminalPty, EndingSignalsGiveTheTerminalBack) {
  // Each signal ends the program with its default action, after the terminal is restored.
  struct Case { const char* name; int number; } cases[] = {
      {"TERM", 15}, {"HUP", 1}, {"QUIT", 3}, {"SEGV", 11}, {"ABRT", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxPane pane;
    ASSERT_TRUE(pane.Start("explore6"));
    ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
    Shell(std::string("kill -") + c.name + " " + pane.Pid());
    EXPECT_EQ(pane.Status(), 128 + c.number);
    EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
  }
}

TEST_F(TerminalPty, CtrlCIsCtrlBreak) {
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("explore6"));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("C-c");
  EXPECT_EQ(pane.Status(), 255);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

TEST_F(TerminalPty, DownArrowIsZeroThenP) {
  // The second code of Down is 80, the letter P: at the menu it starts the plot.
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("explore6"));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("Down");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry)) << pane.Capture();
  Shell("kill -TERM " + pane.Pid());
  EXPECT_NE(pane.Status(), -1);
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
}

TEST_F(TerminalPty, SuspendGivesTheTerminalBackAndResumeRedraws) {
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("explore6"));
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
  ASSERT_TRUE(pane.Start("explore6", 60, 20));
  ASSERT_TRUE(pane.ScreenShows("needs a terminal of at least 80 x 25")) << pane.Capture();
  Shell(pane.Tmux("resize-window -t main -x 80 -y 25"));
  ASSERT_TRUE(pane.ScreenShows(kMenuEntry)) << pane.Capture();
  pane.Keys("q");
  ASSERT_TRUE(pane.ScreenLacks(kMenuEntry));
  pane.Keys("x");
  EXPECT_EQ(pane.Status(), 0);
}

}  // namespace
