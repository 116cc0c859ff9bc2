#pragma once
// The terminal emulators the programs are tried in, as Debian ships them: how each is started
// on a virtual display at its stock settings, around a shell command, and what it offers.
#include <filesystem>
#include <string>
#include <vector>

namespace vampires::testing {

// How a terminal shows the plot.
enum class PlotMeans { Sixel, Kitty, Braille };

struct TerminalEmulator {
  std::string name;                     // a test name: letters, digits and '_'
  std::string package;                  // the Debian package
  std::vector<std::string> tools;       // the commands it needs
  std::string display;                  // the Xvfb screen: "1024x768x24"
  PlotMeans plot = PlotMeans::Braille;  // what the program finds it offers
  bool trueColour = false;              // it says so (COLORTERM), and the program uses it
  // The command that opens a window running `shell` (arguments for sh); only the window's size
  // is set, where the terminal takes one.
  std::vector<std::string> (*command)(const std::vector<std::string>& shell) = nullptr;
  std::vector<std::string> env;  // what it needs beyond the test's clean environment
  // Why the shell's screen does not come back after a full-screen program, where it does not.
  std::string keepsNoScreen;
};

const std::vector<TerminalEmulator>& TerminalEmulators();

// The environment a terminal starts in: a fresh home with nothing configured, a UTF-8 locale,
// the display, and none of the test's own terminal's variables.
std::vector<std::string> StockEnvironment(const std::filesystem::path& home,
                                          const std::string& display);
std::vector<std::string> VariablesLeftOut();

}  // namespace vampires::testing
