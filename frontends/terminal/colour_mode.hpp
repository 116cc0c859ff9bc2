#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vampires {

// How the terminal is given the 16 PC colours.
enum class ColourMode {
  Ansi16,      // SGR 30-37/90-97 and 40-47: the terminal's own 16 colours, kept apart
  Indexed256,  // SGR 38;5 / 48;5: the nearest of the 240 fixed colours of a 256-colour terminal
  TrueColour,  // SGR 38;2 / 48;2 with the exact PC palette
  None         // no colour at all (NO_COLOR): the terminal's own two, bold, underline, reverse
};

// Standard: the PC's colours as they are. High, for projectors: a pair of less than 4.5 : 1 (the
// menus' hot letters, white on light grey, are 2.4 : 1) is given 7 : 1 at least.
enum class Contrast { Standard, High };
// --contrast and VAMPIRES_CONTRAST: "standard" or "high"; nothing for anything else.
std::optional<Contrast> ParseContrast(std::string_view value);
inline constexpr std::string_view kContrastValues = "standard or high";

// How the terminal is given the colours, and at which contrast.
struct Colours {
  ColourMode mode = ColourMode::Ansi16;
  Contrast contrast = Contrast::Standard;
  constexpr Colours(ColourMode m = ColourMode::Ansi16, Contrast c = Contrast::Standard)
      : mode(m), contrast(c) {}
  friend constexpr bool operator==(Colours, Colours) = default;
};

// The mode from the environment: 24-bit when COLORTERM says truecolor or 24bit or TERM names a
// direct-colour terminal, 256 when TERM says 256color, 16 otherwise. Null values are unset.
ColourMode DetectColourMode(const char* term, const char* colorTerm);
// NO_COLOR (no-color.org): set and not empty.
bool NoColourAsked(const char* noColor);
// VAMPIRES_COLOURS: "16", "256" or "24bit"; nothing for anything else.
std::optional<ColourMode> ParseColourMode(std::string_view value);
inline constexpr std::string_view kColourModeValues = "16, 256 or 24bit";

// Appends the SGR parameters (no introducer, no final "m") that show PC colour `foreground` on PC
// colour `background` (0 to 15 and 0 to 7). Without colour a light background (green, cyan,
// light grey) is shown reversed, a bright foreground bold, and bold and underlined on a light
// background (the menus' hot letters).
void AppendColourParameters(Colours colours, int foreground, int background, std::string& out);

// The PC colours a pair is shown in at high contrast (0 to 15 each): the pair itself where it has
// 4.5 : 1; otherwise the background nearest its own that gives the foreground 7 : 1, or where
// none does, the foreground nearest its own that has 7 : 1 on the background, or where neither
// does, black or white behind the foreground.
struct PcPair {
  int foreground;
  int background;
};
PcPair HighContrastPair(int foreground, int background);

// The 16 colours most terminals show by default for SGR 30-37 and 90-97 (xterm's), as 0xRRGGBB:
// the reference the 16-colour mode keeps pairs apart in.
inline constexpr std::array<uint32_t, 16> kStockAnsiPalette = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// The contrast ratio (1 to 21) of two colours by their relative luminance.
double ContrastRatio(uint32_t a, uint32_t b);

// The terminal colours a PC pair is shown in, in the 16-colour mode: ANSI colour numbers 0 to 15.
struct AnsiPair {
  int foreground;
  int background;
};
// The background may be any of the 16 (a high-contrast pair's).
AnsiPair AnsiPairFor(int foreground, int background);
// The RGB a stock terminal shows for entry `index` (0 to 255) of its 256-colour palette: the 16
// of kStockAnsiPalette, a 6x6x6 cube, then 24 greys.
uint32_t StockRgb256(int index);

// The index of the 256-colour palette nearest to PC colour `colour`.
int Indexed256For(int colour);

}  // namespace vampires
