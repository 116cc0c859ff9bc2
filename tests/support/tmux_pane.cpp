#include "tests/support/tmux_pane.hpp"

#include <unistd.h>

#include <fstream>

#include "tests/support/shell_command.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::testing {

namespace fs = std::filesystem;

TmuxPane::TmuxPane() {
  static int counter = 0;
  socket_ = "vampires-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  dir_ = fs::temp_directory_path() / socket_;
  fs::create_directories(dir_);
}

TmuxPane::~TmuxPane() {
  Shell(Tmux("kill-server") + " 2>&1");
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string TmuxPane::Tmux(const std::string& args) const {
  return "tmux -L " + socket_ + " -f /dev/null " + args;
}

Status TmuxPane::Start(const std::string& program, int columns, int rows,
                       const std::string& environment) {
  const std::string d = Quote(dir_.string());
  const std::string script =
      "ulimit -c 0; cd " + Quote(VAMPIRES_RUN_DIR) + " || exit; stty -g > " + d +
      "/before; set -m; " + "sh -c 'echo $$ > " + dir_.string() + "/pid; exec env -u COLORTERM " +
      environment + " ./" + program + "'; " + "st=$?; while [ $st = 148 ]; do stty -g > " + d +
      "/stopped; " + "while [ ! -e " + d + "/go ]; do sleep 0.05; done; rm -f " + d + "/go " + d +
      "/stopped; fg > /dev/null; st=$?; done; echo $st > " + d + "/status.tmp; stty -g > " + d +
      "/after; mv " + d + "/status.tmp " + d + "/status; exec sleep 600";
  int status = 0;
  const std::string output =
      Shell(Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " " + Quote("sh -c " + Quote(script))) +
                " 2>&1",
            &status);
  if (status != 0) return Error{"tmux new-session: " + output};
  Shell(Tmux("set-option -g window-size manual") + " 2>&1");
  if (!WaitFor([&] { return fs::exists(dir_ / "pid"); })) return Error{"the program did not start"};
  return Ok();
}

std::string TmuxPane::SettingsWhileStopped() const {
  if (!WaitFor([&] { return fs::exists(dir_ / "stopped"); })) return "";
  std::string settings;
  WaitFor([&] { return !(settings = ReadFileText(dir_ / "stopped")).empty(); });
  return settings;
}

void TmuxPane::Resume() const { std::ofstream(dir_ / "go").put('\n'); }

std::string TmuxPane::Capture(bool escapes) const {
  return Shell(Tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t main") +
               " 2>&1");
}

std::string TmuxPane::Format(const std::string& format) const {
  return Shell(Tmux("display-message -p -t main " + Quote(format)) + " 2>&1");
}

void TmuxPane::Keys(const std::string& keys) const {
  Shell(Tmux("send-keys -t main " + keys) + " 2>&1");
}

bool TmuxPane::ScreenShows(const std::string& text, std::chrono::milliseconds limit) const {
  return WaitFor([&] { return Capture().find(text) != std::string::npos; }, limit);
}

bool TmuxPane::ScreenLacks(const std::string& text) const {
  return WaitFor([&] { return Capture().find(text) == std::string::npos; });
}

int TmuxPane::Status() const {
  if (!WaitFor([&] { return fs::exists(dir_ / "status"); })) return -1;
  return std::stoi(ReadFileText(dir_ / "status"));
}

std::string TmuxPane::Pid() const {
  std::string pid = ReadFileText(dir_ / "pid");
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  return pid;
}

std::string TmuxPane::SettingsBefore() const { return ReadFileText(dir_ / "before"); }
std::string TmuxPane::SettingsAfter() const { return ReadFileText(dir_ / "after"); }

}  // namespace vampires::testing
