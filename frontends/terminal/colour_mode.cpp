#include "frontends/terminal/colour_mode.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "common/framebuffer.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {

namespace {

bool Contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

// PC colours are ordered blue-green-red in their low three bits, ANSI ones red-green-blue.
int AnsiOfPc(int pcColour) {
  // Bits 0 and 2 change places, bits 1 and 3 stay: PC 1 (blue) becomes ANSI 4, and PC 12 (bright
  // red) becomes 9.
  return (pcColour & 8) | ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  // The sRGB curve undone: the luminance weights hold only for linear light.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Linear(rgb >> 16) + 0.7152 * Linear((rgb >> 8) & 0xFF) +
         0.0722 * Linear(rgb & 0xFF);
}

// The square root is left out since distances are only compared; the largest, 3 * 255 * 255, fits
// an int easily.
int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

uint32_t StockRgb256(int index) {
  if (index < 16) return kStockAnsiPalette[static_cast<std::size_t>(index)];
  if (index >= 232) {
    // The greys run from 8 at index 232 to 238 at index 255.
    const uint32_t grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  // Red is the slowest digit in base 6: index 110 is cube entry 94, digits 2, 3, 4, so levels 135,
  // 175, 215.
  return kLevels[cube / 36] << 16 | kLevels[(cube / 6) % 6] << 8 | kLevels[cube % 6];
}

namespace {

// A pair keeps the terminal's usual colours unless they lose more than this share of the contrast
// the PC gives it (white on light grey does in most terminals: their grey is near white).
constexpr double kContrastKept = 0.7;

}  // namespace

ColourMode DetectColourMode(const char* term, const char* colorTerm) {
  // COLORTERM is asked first, so it wins over a TERM that promises less.
  if (colorTerm != nullptr &&
      (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
    return ColourMode::TrueColour;
  if (Contains(term, "direct")) return ColourMode::TrueColour;
  if (Contains(term, "256color")) return ColourMode::Indexed256;
  return ColourMode::Ansi16;
}

bool NoColourAsked(const char* noColor) { return noColor != nullptr && *noColor != '\0'; }

std::optional<Contrast> ParseContrast(std::string_view value) {
  if (value == "standard") return Contrast::Standard;
  if (value == "high") return Contrast::High;
  return std::nullopt;
}

std::optional<ColourMode> ParseColourMode(std::string_view value) {
  if (value == "16") return ColourMode::Ansi16;
  if (value == "256") return ColourMode::Indexed256;
  if (value == "24bit") return ColourMode::TrueColour;
  return std::nullopt;
}

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The 0.05 keeps black from dividing by zero and sets the range: white on black is 1.05 / 0.05 =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

AnsiPair AnsiPairFor(int foreground, int background) {
  const AnsiPair usual{AnsiOfPc(foreground & 15), AnsiOfPc(background & 15)};
  const uint32_t pcForeground = kPcPalette[foreground & 15];
  const uint32_t pcBackground = kPcPalette[background & 15];
  if (pcForeground == pcBackground) return usual;
  const double wanted = std::min(3.0, ContrastRatio(pcForeground, pcBackground));
  const uint32_t shownForeground = kStockAnsiPalette[usual.foreground];
  if (ContrastRatio(shownForeground, kStockAnsiPalette[usual.background]) >= kContrastKept * wanted)
    return usual;
  // The foreground carries the meaning (a hot letter is white): the background gives way, to the
  // terminal colour nearest the PC's that sets the foreground off as well as the PC does.
  AnsiPair best = usual;
  int bestDistance = -1;
  for (int candidate = 0; candidate < 16; ++candidate) {
    if (ContrastRatio(shownForeground, kStockAnsiPalette[candidate]) < wanted) continue;
    const int distance = Distance(kStockAnsiPalette[candidate], pcBackground);
    if (bestDistance < 0 || distance < bestDistance) {
      best.background = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

PcPair HighContrastPair(int foreground, int background) {
  constexpr double kEnough = 4.5, kStrong = 7.0;
  foreground &= 15;
  background &= 15;
  const uint32_t pcForeground = kPcPalette[foreground], pcBackground = kPcPalette[background];
  // A pair of one colour shows no text on the PC either: it stays hidden.
  if (foreground == background || ContrastRatio(pcForeground, pcBackground) >= kEnough)
    return {foreground, background};
  const auto nearest = [](uint32_t to, uint32_t against) {
    int best = -1;
    for (int candidate = 0; candidate < 16; ++candidate)
      if (ContrastRatio(kPcPalette[candidate], against) >= kStrong &&
          (best < 0 || Distance(kPcPalette[candidate], to) < Distance(kPcPalette[best], to)))
        best = candidate;
    return best;
  };
  // The foreground carries the meaning (a hot letter is white): the background gives way first.
  if (const int newBackground = nearest(pcBackground, pcForeground); newBackground >= 0)
    return {foreground, newBackground};
  if (const int newForeground = nearest(pcForeground, pcBackground); newForeground >= 0)
    return {newForeground, background};
  // Neither alone reaches 7 : 1 (a colour of middle light on another): black or white behind
  // the foreground, whichever sets it off more (4.5 : 1 at least, whatever the colour).
  const bool onBlack =
      ContrastRatio(pcForeground, kPcPalette[0]) >= ContrastRatio(pcForeground, kPcPalette[15]);
  return {foreground, onBlack ? 0 : 15};
}

int Indexed256For(int colour) {
  const uint32_t rgb = kPcPalette[colour & 15];
  // The search starts past the first 16 entries, which users often redefine in their terminal.
  int best = 16;
  for (int index = 17; index < 256; ++index)
    if (Distance(StockRgb256(index), rgb) < Distance(StockRgb256(best), rgb)) best = index;
  return best;
}

namespace {

// A light PC background (green, cyan, light grey): text on it is meant dark on light.
bool LightBackground(int background) { return Luminance(kPcPalette[background & 7]) > 0.2; }

void AppendWithoutColour(int foreground, int background, std::string& out) {
  out += "39;49";
  const bool bright = (foreground & 8) != 0, light = LightBackground(background);
  if (bright) out += ";1";
  if (bright && light) out += ";4";
  if (light) out += ";7";
}

}  // namespace

void AppendColourParameters(Colours colours, int foreground, int background, std::string& out) {
  foreground &= 15;
  background &= 7;
  if (colours.mode == ColourMode::None) return AppendWithoutColour(foreground, background, out);
  if (colours.contrast == Contrast::High) {
    // Worked out once: a frame sets colours hundreds of times, each pair a search of the palette.
    static const std::array<PcPair, 128> kHighPairs = [] {
      std::array<PcPair, 128> pairs{};
      for (int i = 0; i < 128; ++i) pairs[i] = HighContrastPair(i & 15, i >> 4);
      return pairs;
    }();
    const PcPair pair = kHighPairs[foreground | background << 4];
    foreground = pair.foreground;
    background = pair.background;
  }
  switch (colours.mode) {
    case ColourMode::None: return;
    case ColourMode::TrueColour:
      for (const auto& [prefix, colour] : {std::pair{"38;2;", kPcPalette[foreground]},
                                           std::pair{";48;2;", kPcPalette[background]}}) {
        out += prefix;
        esc::AppendNumber(static_cast<int>(colour >> 16), out);
        out += ';';
        esc::AppendNumber(static_cast<int>((colour >> 8) & 0xFF), out);
        out += ';';
        esc::AppendNumber(static_cast<int>(colour & 0xFF), out);
      }
      return;
    case ColourMode::Indexed256: {
      static const std::array<int, 16> kNearest = [] {
        std::array<int, 16> nearest{};
        for (int c = 0; c < 16; ++c) nearest[c] = Indexed256For(c);
        return nearest;
      }();
      out += "38;5;";
      esc::AppendNumber(kNearest[foreground], out);
      out += ";48;5;";
      esc::AppendNumber(kNearest[background], out);
      return;
    }
    case ColourMode::Ansi16: {
      static const std::array<AnsiPair, 256> kPairs = [] {
        std::array<AnsiPair, 256> pairs{};
        for (int i = 0; i < 256; ++i) pairs[i] = AnsiPairFor(i & 15, i >> 4);
        return pairs;
      }();
      const AnsiPair pair = kPairs[foreground | background << 4];
      esc::AppendNumber(pair.foreground < 8 ? 30 + pair.foreground : 82 + pair.foreground, out);
      out += ';';
      esc::AppendNumber(pair.background < 8 ? 40 + pair.background : 92 + pair.background, out);
      return;
    }
  }
}

}  // namespace vampires
