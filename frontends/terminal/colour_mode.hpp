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
  TrueColour   // SGR 38;2 / 48;2 with the exact PC palette
};

// The mode from the environment: 24-bit when COLORTERM says truecolor or 24bit or TERM names a
// direct-colour terminal, 256 when TERM says 256color, 16 otherwise. Null values are unset.
ColourMode DetectColourMode(const char* term, const char* colorTerm);
// VAMPIRES_COLOURS: "16", "256" or "24bit"; nothing for anything else.
std::optional<ColourMode> ParseColourMode(std::string_view value);
inline constexpr std::string_view kColourModeValues = "16, 256 or 24bit";

// Appends the SGR parameters (no introducer, no final "m") that show PC colour `foreground` on PC
// colour `background` (0 to 15 and 0 to 7).
void AppendColourParameters(ColourMode mode, int foreground, int background, std::string& out);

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
AnsiPair AnsiPairFor(int foreground, int background);
// The RGB a stock terminal shows for entry `index` (0 to 255) of its 256-colour palette: the 16
// of kStockAnsiPalette, a 6x6x6 cube, then 24 greys.
uint32_t StockRgb256(int index);

// The index of the 256-colour palette nearest to PC colour `colour`.
int Indexed256For(int colour);

}  // namespace vampires
