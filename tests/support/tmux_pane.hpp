#pragma once
#include <chrono>
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace vampires::testing {

// A real terminal for a real program: one tmux server of the test's own (its own socket, no
// configuration file) with one detached session. The test reads the pane back (text and colours),
// types keys and sends signals, and compares the terminal's settings before and after the program.
// Needs tmux on PATH (OnPath("tmux")).
class TmuxPane {
 public:
  TmuxPane();
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command line for this server.
  std::string Tmux(const std::string& args) const;
  // Starts `program` (run from the run directory) in a pane of columns x rows, as a job of a shell
  // with job control (its own process group, so Ctrl-C and Ctrl-Z reach it alone). The shell
  // records `stty -g` before and after, the program's pid and its exit status, then stays. A
  // stopped program is resumed with `fg` once the test calls Resume(). The error says what
  // failed. `environment` (VAR=value words) is set for the program alone.
  ::vampires::Status Start(const std::string& program, int columns = 80, int rows = 25,
                           const std::string& environment = "");

  // The settings the shell found while the program was stopped ("" until it is).
  std::string SettingsWhileStopped() const;
  void Resume() const;
  // The pane's text, with `escapes` its colours as SGR sequences too.
  std::string Capture(bool escapes = false) const;
  // A tmux format (such as "#{alternate_on}") for the pane.
  std::string Format(const std::string& format) const;
  // Keys by tmux's names, such as "Up Escape C-c x".
  void Keys(const std::string& keys) const;
  bool ScreenShows(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  bool ScreenLacks(const std::string& text) const;
  // The program's exit status, once it has ended (-1 if it does not within the limit).
  int Status() const;
  std::string Pid() const;
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;

 private:
  std::string socket_;
  std::filesystem::path dir_;
};

}  // namespace vampires::testing
