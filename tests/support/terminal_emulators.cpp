/*
 * Holds a table of terminal emulators that tests can open on an X display, each entry with a
 * function that turns a shell's arguments into the emulator's whole command line. Those functions
 * end their own options with sh and let With append the caller's arguments. StockEnvironment and
 * VariablesLeftOut describe the surroundings to start them in: what to set, and which names of the
 * caller's environment to drop.
 */
#include "tests/support/terminal_emulators.hpp"

namespace vampires::testing {
namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// `command` is a copy, so appending is harmless to the caller. Its last word must be sh: a `shell`
// of -c and a script then gives "... sh -c script".
Args With(Args command, const Args& shell) {
  command.insert(command.end(), shell.begin(), shell.end());
  return command;
}

Args Xterm(const Args& shell) {
  // -e has to be xterm's last option, as it takes the rest of the line as the command to run.
  return With({"xterm", "-geometry", "80x25+0+0", "-e", "sh"}, shell);
}
// A window larger than 1280 x 960 (220 x 75 cells of 6 x 13), where a picture at twice its size
// would pass xterm's stock limit on graphics of 1000 x 1000.
Args XtermVt340(const Args& shell) {
  // -ti vt340 makes xterm present itself as a VT340, which has sixel graphics; the table therefore
  // expects Sixel here and Braille for plain xterm. The window is 1320 x 975 pixels, too large for
  // the 1024x768 screen of the other entries.
  return With({"xterm", "-ti", "vt340", "-geometry", "220x75+0+0", "-e", "sh"}, shell);
}
Args Mlterm(const Args& shell) { return With({"mlterm", "-g", "80x25+0+0", "-e", "sh"}, shell); }
Args Kitty(const Args& shell) {
  // The suffix c makes the sizes count cells, not pixels, and without remember_window_size=no
  // kitty would prefer the size of its last window. The command follows without an -e.
  return With({"kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c", "-o",
               "remember_window_size=no", "sh"},
              shell);
}
// Konsole keeps the size of its stock profile (110 x 28 cells).
Args Konsole(const Args& shell) { return With({"konsole", "--nofork", "-e", "sh"}, shell); }
Args Xfce4Terminal(const Args& shell) {
  // --disable-server keeps the window in the process started here instead of passing it to a
  // running instance. -x takes the remaining words as the command, where -e would take one string.
  return With({"xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0", "-x", "sh"}, shell);
}
Args Urxvt(const Args& shell) {
  return With({"urxvt", "-geometry", "80x25+0+0", "-e", "sh"}, shell);
}
Args St(const Args& shell) { return With({"stterm", "-g", "80x25+0+0", "-e", "sh"}, shell); }
Args Alacritty(const Args& shell) {
  return With({"alacritty", "-o", "window.dimensions.columns=80", "-o",
               "window.dimensions.lines=25", "-e", "sh"},
              shell);
}
// tmux's status line takes a row of the window: 26 rows leave the pane 25.
Args TmuxInXterm(const Args& shell) {
  return With({"xterm", "-geometry", "80x26+0+0", "-e", "tmux", "new-session", "sh"}, shell);
}
// Two terminals are nested: xterm runs screen, which runs sh. Unlike tmux, screen gets no extra
// row.
Args ScreenInXterm(const Args& shell) {
  return With({"xterm", "-geometry", "80x25+0+0", "-e", "screen", "sh"}, shell);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The names in an entry can differ: rxvt-unicode is run as urxvt, and the tmux and screen
// entries list xterm as well because they run inside it.
const std::vector<TerminalEmulator>& TerminalEmulators() {
  // Kitty and alacritty draw with OpenGL: Mesa's software renderer serves them on Xvfb.
  static const std::vector<TerminalEmulator> emulators = {
      {"xterm", "xterm", {"xterm"}, "1024x768x24", PlotMeans::Braille, false, Xterm, {}, ""},
      {"xterm_vt340",
       "xterm",
       {"xterm"},
       "1600x1200x24",
       PlotMeans::Sixel,
       false,
       XtermVt340,
       {},
       ""},
      {"mlterm", "mlterm", {"mlterm"}, "1024x768x24", PlotMeans::Sixel, false, Mlterm, {}, ""},
      {"kitty",
       "kitty",
       {"kitty"},
       "1024x768x24",
       PlotMeans::Kitty,
       true,
       Kitty,
       {"LIBGL_ALWAYS_SOFTWARE=1"},
       ""},
      {"konsole", "konsole", {"konsole"}, "1024x768x24", PlotMeans::Sixel, true, Konsole, {}, ""},
      {"xfce4_terminal",
       "xfce4-terminal",
       {"xfce4-terminal"},
       "1024x768x24",
       PlotMeans::Braille,
       true,
       Xfce4Terminal,
       {},
       ""},
      {"rxvt_unicode",
       "rxvt-unicode",
       {"urxvt"},
       "1024x768x24",
       PlotMeans::Braille,
       false,
       Urxvt,
       {},
       ""},
      {"st", "stterm", {"stterm"}, "1024x768x24", PlotMeans::Braille, false, St, {}, ""},
      {"alacritty",
       "alacritty",
       {"alacritty"},
       "1024x768x24",
       PlotMeans::Braille,
       true,
       Alacritty,
       {"LIBGL_ALWAYS_SOFTWARE=1"},
       ""},
      {"tmux_in_xterm",
       "tmux",
       {"xterm", "tmux"},
       "1024x768x24",
       PlotMeans::Braille,
       false,
       TmuxInXterm,
       {},
       ""},
      {"screen_in_xterm",
       "screen",
       {"xterm", "screen"},
       "1024x768x24",
       PlotMeans::Braille,
       false,
       ScreenInXterm,
       {},
       "screen keeps no alternate screen at its stock settings (altscreen off): a full-screen "
       "program's last screen stays in the window"},
  };
  return emulators;
}

// Everything the emulators keep goes under `home`, tmux's and screen's sockets included, so they
// do not meet sessions the user already has. The folders are only named here, not created. The
// UTF-8 locale is needed for braille plots.
std::vector<std::string> StockEnvironment(const fs::path& home, const std::string& display) {
  return {"HOME=" + home.string(),
          "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
          "TMUX_TMPDIR=" + home.string(),
          "SCREENDIR=" + (home / "screen").string(),
          "LANG=C.UTF-8",
          "DISPLAY=" + display,
          "SHELL=/bin/sh"};
}

// Inherited values would change how the emulators behave: tmux refuses to nest while TMUX is set,
// STY points screen at an existing session, and LC_ALL or LC_CTYPE would override the LANG set
// above.
std::vector<std::string> VariablesLeftOut() {
  return {"TERM",
          "COLORTERM",
          "TMUX",
          "STY",
          "TERMINFO",
          "LC_ALL",
          "LC_CTYPE",
          "LANGUAGE",
          "NO_COLOR",
          "VAMPIRES_GRAPHICS",
          "VAMPIRES_COLOURS",
          "VAMPIRES_PACE",
          "XDG_CONFIG_HOME",
          "XDG_DATA_HOME",
          "DBUS_SESSION_BUS_ADDRESS",
          "WINDOWID",
          "KITTY_WINDOW_ID",
          "ALACRITTY_SOCKET",
          "VTE_VERSION",
          "KONSOLE_VERSION"};
}

}  // namespace vampires::testing
