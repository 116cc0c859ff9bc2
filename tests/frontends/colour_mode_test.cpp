// The terminal's colour modes: which one the environment picks, what each sends for a cell,
// decoded back, and the 16-colour mode keeping apart every pair the programs' screens use.
#include "frontends/terminal/colour_mode.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/framebuffer.hpp"
#include "explorers/explorer_programs.hpp"
#include "frontends/terminal/screen_renderer.hpp"
#include "frontends/terminal/terminal_environment.hpp"
#include "longmul/run_loop.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

// The table fixes the order of precedence: VAMPIRES_COLOURS wins over COLORTERM, and COLORTERM
// wins over TERM. So "xterm-256color" with "truecolor" and a forced "16" gives Ansi16. A COLORTERM
// that is neither "truecolor" nor "24bit", such as "yes", changes nothing, and an unset or plain
// TERM falls back to 16 colours.
TEST(ColourMode, ChosenFromTheEnvironment) {
  const struct {
    const char* term;
    const char* colorTerm;
    const char* forced;  // VAMPIRES_COLOURS
    ColourMode mode;
  } cases[] = {
      {"xterm", nullptr, nullptr, ColourMode::Ansi16},
      {nullptr, nullptr, nullptr, ColourMode::Ansi16},
      {"linux", nullptr, nullptr, ColourMode::Ansi16},
      {"xterm-256color", nullptr, nullptr, ColourMode::Indexed256},
      {"tmux-256color", nullptr, nullptr, ColourMode::Indexed256},
      {"screen-256color", "", nullptr, ColourMode::Indexed256},
      {"xterm-direct", nullptr, nullptr, ColourMode::TrueColour},
      {"xterm", "truecolor", nullptr, ColourMode::TrueColour},
      {"xterm-256color", "24bit", nullptr, ColourMode::TrueColour},
      {"xterm-256color", "yes", nullptr, ColourMode::Indexed256},
      {"xterm-256color", "truecolor", "16", ColourMode::Ansi16},
      {"xterm", nullptr, "256", ColourMode::Indexed256},
      {"xterm", nullptr, "24bit", ColourMode::TrueColour},
      {"xterm-256color", nullptr, "", ColourMode::Indexed256},  // set to nothing: unset
  };
  for (const auto& c : cases) {
    const std::map<std::string, const char*> variables = {
        {"TERM", c.term}, {"COLORTERM", c.colorTerm}, {"VAMPIRES_COLOURS", c.forced}};
    // The lookup stands in for the process environment, so no case depends on the shell that runs
    // the tests. A name outside the map and a name mapped to null both read as an unset variable.
    const auto environment = ReadTerminalEnvironment([&](const char* name) {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second;
    });
    ASSERT_TRUE(environment) << environment.error();
    EXPECT_EQ(environment->colours, c.mode)
        << (c.term ? c.term : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " "
        << (c.forced ? c.forced : "-");
  }
}

TEST(ColourMode, NoColorAndHighContrastFromTheEnvironment) {
  const struct {
    const char* noColor;
    const char* forced;    // VAMPIRES_COLOURS
    const char* contrast;  // VAMPIRES_CONTRAST
    ColourMode mode;
    std::optional<Contrast> contrastTaken;
  } cases[] = {
      {"1", nullptr, nullptr, ColourMode::None, std::nullopt},
      {"0", nullptr, nullptr, ColourMode::None, std::nullopt},  // any value but none at all
      {"", nullptr, nullptr, ColourMode::Indexed256, std::nullopt},
      {"1", "24bit", nullptr, ColourMode::TrueColour, std::nullopt},  // the program's own wins
      {nullptr, nullptr, "high", ColourMode::Indexed256, Contrast::High},
      {nullptr, nullptr, "standard", ColourMode::Indexed256, Contrast::Standard},
      {nullptr, nullptr, "", ColourMode::Indexed256, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::map<std::string, const char*> variables = {{"TERM", "xterm-256color"},
                                                          {"NO_COLOR", c.noColor},
                                                          {"VAMPIRES_COLOURS", c.forced},
                                                          {"VAMPIRES_CONTRAST", c.contrast}};
    const auto environment = ReadTerminalEnvironment([&](const char* name) {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second;
    });
    ASSERT_TRUE(environment) << environment.error();
    EXPECT_EQ(environment->colours, c.mode) << (c.noColor ? c.noColor : "-");
    EXPECT_EQ(environment->contrast, c.contrastTaken) << (c.contrast ? c.contrast : "-");
  }
}

TEST(TerminalEnvironment, UnknownValuesAreUsageErrorsNamingTheAllowedOnes) {
  const struct {
    const char* name;
    const char* value;
    const char* allowed;
  } cases[] = {
      {"VAMPIRES_COLOURS", "true", "16, 256 or 24bit"},
      {"VAMPIRES_CONTRAST", "max", "standard or high"},
      {"VAMPIRES_GRAPHICS", "vga", "sixel, kitty or braille"},
      {"VAMPIRES_PACE", "slow", "'full' or a positive number"},
  };
  for (const auto& c : cases) {
    const auto environment = ReadTerminalEnvironment(
        [&](const char* name) { return std::string(name) == c.name ? c.value : nullptr; });
    ASSERT_FALSE(environment) << c.name;
    const std::string& error = environment.error();
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.allowed), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("'") + c.value + "'"), std::string::npos) << error;
  }
  const auto dumb = ReadTerminalEnvironment(
      [](const char* name) { return std::string(name) == "TERM" ? "dumb" : nullptr; });
  ASSERT_TRUE(dumb);
  EXPECT_FALSE(dumb->cursorAddressing);
  EXPECT_EQ(NoCursorAddressingMessage("dumb").find('\n'), std::string::npos) << "one line";
}

// The colours of one SGR sequence as a stock terminal shows them (xterm's palettes).
struct ShownColours {
  // A colour that the decoded sequence does not name stays 0 and so reads as black.
  uint32_t fg = 0, bg = 0;
};

// Decodes the last SGR sequence of `out`.
ShownColours DecodeLastSgr(const std::string& out) {
  // Searches backwards from the last 'm' to the introducer before it. This holds only while no
  // letter m is sent as text after the sequence, which is why Render draws an 'S'.
  const std::size_t m = out.rfind('m');
  const std::size_t csi = out.rfind("\x1b[", m);
  // Starting with one 0 makes an empty parameter list read as a single 0, and each ';' opens the
  // next number.
  std::vector<int> n{0};
  for (std::size_t i = csi + 2; i < m; ++i) {
    if (out[i] == ';') n.push_back(0);
    else n.back() = n.back() * 10 + (out[i] - '0');
  }
  ShownColours shown;
  for (std::size_t k = 0; k < n.size(); ++k) {
    const int v = n[k];
    // Codes 30 to 37 are palette entries 0 to 7 and codes 90 to 97 the bright entries 8 to 15: 97
    // gives 97 - 90 + 8 = 15. The background codes work the same way, 10 higher.
    if (v >= 30 && v <= 37) shown.fg = kStockAnsiPalette[v - 30];
    if (v >= 90 && v <= 97) shown.fg = kStockAnsiPalette[v - 90 + 8];
    if (v >= 40 && v <= 47) shown.bg = kStockAnsiPalette[v - 40];
    if (v >= 100 && v <= 107) shown.bg = kStockAnsiPalette[v - 100 + 8];
    // Extended colours take the following numbers as arguments, so k has to skip them; otherwise a
    // component of 97 would be taken for bright white. 48;2;170;170;170 gives the background
    // 0xAAAAAA. A sequence cut short makes at() throw instead of reading past the end.
    if ((v == 38 || v == 48) && n.at(k + 1) == 2) {
      (v == 38 ? shown.fg : shown.bg) =
          static_cast<uint32_t>(n.at(k + 2) << 16 | n.at(k + 3) << 8 | n.at(k + 4));
      k += 4;
    } else if ((v == 38 || v == 48) && n.at(k + 1) == 5) {
      (v == 38 ? shown.fg : shown.bg) = StockRgb256(n.at(k + 2));
      k += 2;
    }
  }
  return shown;
}

// The last SGR sequence written for a cell of `attr`.
std::string SgrOf(Colours colours, uint8_t attr) {
  ScreenRenderer renderer(colours);
  TextScreen screen;
  std::string out;
  renderer.Render(screen, out);
  screen.At(3, 1) = Cell{'S', attr};
  out.clear();
  renderer.Render(screen, out);
  const std::size_t m = out.rfind('m');
  return out.substr(out.rfind("\x1b[", m), m + 1 - out.rfind("\x1b[", m));
}

ShownColours Render(Colours colours, uint8_t attr) { return DecodeLastSgr(SgrOf(colours, attr)); }

TEST(ColourMode, AHotLetterInEachMode) {
  constexpr uint8_t kHotLetter = testing::kWhiteOnGrey;  // the menus' hot letters
  const ShownColours exact = Render(ColourMode::TrueColour, kHotLetter);
  EXPECT_EQ(exact.fg, 0xFFFFFFu);
  EXPECT_EQ(exact.bg, 0xAAAAAAu);
  // The grey ramp of the 256 colours climbs in steps of 10 from 8, so 168 (0xA8) is the entry
  // closest to 170 (0xAA).
  const ShownColours near = Render(ColourMode::Indexed256, kHotLetter);
  EXPECT_EQ(near.fg, 0xFFFFFFu);
  EXPECT_EQ(near.bg, 0xA8A8A8u) << "the nearest grey of the 256";
  // With 16 colours the background is not held to an exact value, only to staying readable behind
  // a white letter.
  const ShownColours sixteen = Render(ColourMode::Ansi16, kHotLetter);
  EXPECT_EQ(sixteen.fg, 0xFFFFFFu) << "the hot letter stays white";
  EXPECT_GE(ContrastRatio(sixteen.fg, sixteen.bg), 2.3) << "at least the PC's own contrast";
}

// Every attribute the programs' screens use, from scripted runs through their menus, searches,
// listings, missing-file messages and credits.
std::set<uint8_t> AttributesOfTheScreens() {
  std::set<uint8_t> attrs;
  // Adds the attributes of each text screen of one scripted run to the set. Graphics screens are
  // passed over, because their picture is not made of attribute cells.
  const auto collect = [&](const ProgramBody& body, const std::string& keys) {
    for (const CapturedScreen& screen : testing::RunScripted(body, keys).screens)
      if (!screen.graphics)
        for (const Cell& cell : screen.text.cells) attrs.insert(cell.attr);
  };
  {
    testing::ScopedWorkDir dir;  // no data files: the missing-file messages too
    collect(RunExplore6, "<after 3000>S<Esc>PQQ<Enter>");
    collect(RunExplore10, "DPQQ");
  }
  // The first work directory has been closed by its block before this one opens. The copy below
  // has a relative target and so relies on this object having made its directory the current one.
  // copy_file throws if the listing file is not in VAMPIRES_RUN_DIR.
  testing::ScopedWorkDir dir;
  std::filesystem::copy_file(std::filesystem::path(VAMPIRES_RUN_DIR) / "vab10000.txt",
                             "vab10000.txt");
  collect(RunExplore8, "<after 3000>S<Esc>QQ");
  collect(RunExplore10, "D<after 50><Esc>QQ");
  collect(RunLoop,
          "987654321987654321<Enter>987654321990754300<Enter><after 5><Esc>q<Enter><after "
          "1000><Break>");
  return attrs;
}

TEST(ColourMode, SixteenColoursKeepEveryPairOfTheScreensApart) {
  const std::set<uint8_t> attrs = AttributesOfTheScreens();
  // Also guards against an empty set, with which the loop below would pass without checking
  // anything.
  ASSERT_TRUE(attrs.count(0x7F)) << "the hot letters are among them";
  for (const uint8_t attr : attrs) {
    // The low four bits are the foreground and the next three the background; the top bit is left
    // out. 0x7F splits into 15 on 7.
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    const double onThePc = ContrastRatio(kPcPalette[fg], kPcPalette[bg]);
    if (onThePc < 1.05) continue;  // the same colour on the PC too
    const ShownColours shown = Render(ColourMode::Ansi16, attr);
    // A pair may lose up to 30 percent of its PC contrast, but 1.8 is enough for any pair. One of
    // 2.3 on the PC must keep 1.61; from about 2.57 upwards the fixed 1.8 applies.
    EXPECT_GE(ContrastRatio(shown.fg, shown.bg), std::min(1.8, onThePc * 0.7))
        << "attribute " << std::hex << int(attr);
  }
}

// For projectors: every pair of the screens that has less than 4.5 : 1 on the PC gets 7 : 1 at
// least in 24 bits (a step less in the 256 colours' nearest), the others stay as they are, and
// the hot letters stay white.
TEST(ColourMode, HighContrastGivesTheScreensWeakPairsAStrongContrast) {
  const std::set<uint8_t> attrs = AttributesOfTheScreens();
  ASSERT_TRUE(attrs.count(0x7F)) << "the hot letters are among them";
  for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Indexed256}) {
    for (const uint8_t attr : attrs) {
      SCOPED_TRACE(::testing::Message() << (mode == ColourMode::TrueColour ? "24-bit " : "256 ")
                                        << std::hex << int(attr));
      const int fg = attr & 15, bg = (attr >> 4) & 7;
      if (fg == bg) continue;
      const ShownColours standard = Render(mode, attr);
      const ShownColours high = Render(Colours(mode, Contrast::High), attr);
      const double onThePc = ContrastRatio(kPcPalette[fg], kPcPalette[bg]);
      if (onThePc >= 4.5) {
        EXPECT_EQ(std::pair(high.fg, high.bg), std::pair(standard.fg, standard.bg));
      } else {
        EXPECT_GE(ContrastRatio(high.fg, high.bg), mode == ColourMode::TrueColour ? 7.0 : 6.5);
      }
    }
  }
  const ShownColours hot = Render(Colours(ColourMode::TrueColour, Contrast::High), 0x7F);
  EXPECT_EQ(hot.fg, 0xFFFFFFu);
  EXPECT_EQ(hot.bg, 0x555555u) << "the grey nearest the menu's that sets white off";
  // The 16-colour mode takes the same pairs, then keeps them apart as it does.
  EXPECT_EQ(SgrOf(Colours(ColourMode::Ansi16, Contrast::High), 0x7F), "\x1b[0;97;100m");
  // Every pair of the PC's: the foreground kept where some background gives it 7 : 1.
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      const PcPair pair = HighContrastPair(fg, bg);
      if (fg == bg) {
        EXPECT_EQ(std::pair(pair.foreground, pair.background), std::pair(fg, bg));
        continue;
      }
      EXPECT_GE(ContrastRatio(kPcPalette[pair.foreground], kPcPalette[pair.background]), 4.5)
          << fg << " on " << bg;
      EXPECT_TRUE(pair.foreground == fg || pair.background == bg) << fg << " on " << bg;
    }
}

// NO_COLOR: no colour is sent at all, and what colour set apart stays apart: the menus' bar
// reversed, its hot letters bold and underlined in it, white text bold beside light grey.
TEST(ColourMode, WithoutColourTheScreensKeepTheirDistinctions) {
  const struct {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x17, "\x1b[0;39;49m"},        // light grey on blue: the text
      {0x1F, "\x1b[0;39;49;1m"},      // white on blue
      {0x71, "\x1b[0;39;49;7m"},      // blue on light grey: the menu bar
      {0x7F, "\x1b[0;39;49;1;4;7m"},  // white on light grey: its hot letters
      {0x9E, "\x1b[0;39;49;1;5m"},    // yellow on blue, blinking
  };
  for (const auto& c : cases)
    EXPECT_EQ(SgrOf(ColourMode::None, c.attr), c.sgr) << std::hex << int(c.attr);
  for (const uint8_t attr : AttributesOfTheScreens()) {
    const std::string sgr = SgrOf(Colours(ColourMode::None, Contrast::High), attr);
    for (const char* colour : {";3", ";4", ";9", ";10", ";38", ";48"})
      for (std::size_t at = sgr.find(colour); at != std::string::npos;
           at = sgr.find(colour, at + 1))
        EXPECT_TRUE(sgr.compare(at, 4, ";39;") == 0 || sgr.compare(at, 4, ";49;") == 0 ||
                    sgr.compare(at, 4, ";49m") == 0 || sgr.compare(at, 3, ";4;") == 0 ||
                    sgr.compare(at, 3, ";4m") == 0)
            << "a colour in " << ::testing::PrintToString(sgr);
  }
}

}  // namespace
}  // namespace vampires
