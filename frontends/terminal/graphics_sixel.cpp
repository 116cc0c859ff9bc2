#include <array>

#include "frontends/terminal/escape_sequences.hpp"
#include "frontends/terminal/graphics_output.hpp"

namespace vampires {
namespace {

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// `count` copies of one sixel character, as a repeat where that is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

void EncodeSixel(const IndexedImage& image, std::string& out) {
  // Square pixels (aspect 1:1 in the raster attributes) and the 16 colours as RGB percentages.
  out += esc::kSixelStart;
  out += "\"1;1;";
  AppendNumber(out, image.width);
  out += ';';
  AppendNumber(out, image.height);
  for (int c = 0; c < 16; ++c) {
    out += '#';
    AppendNumber(out, c);
    out += ";2";
    for (int shift : {16, 8, 0}) {
      out += ';';
      AppendNumber(out, static_cast<int>(((kPcPalette[c] >> shift) & 0xFF) * 100 / 255));
    }
  }
  std::array<std::vector<uint8_t>, 16> bands;
  for (auto& band : bands) band.assign(static_cast<std::size_t>(image.width), 0);
  for (int top = 0; top < image.height; top += 6) {
    std::array<bool, 16> used{};
    for (int row = 0; row < 6 && top + row < image.height; ++row) {
      const uint8_t* line = &image.pixels[static_cast<std::size_t>(top + row) * image.width];
      for (int x = 0; x < image.width; ++x) {
        bands[line[x]][x] |= static_cast<uint8_t>(1 << row);
        used[line[x]] = true;
      }
    }
    bool firstColour = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      if (!firstColour) out += '$';  // back to the band's start for the next colour
      firstColour = false;
      out += '#';
      AppendNumber(out, c);
      std::vector<uint8_t>& bits = bands[c];
      int last = image.width;  // trailing empty sixels are left out
      while (last > 0 && bits[last - 1] == 0) --last;
      for (int x = 0; x < last;) {
        int end = x + 1;
        while (end < last && bits[end] == bits[x]) ++end;
        AppendRun(out, static_cast<char>('?' + bits[x]), end - x);
        x = end;
      }
      std::fill(bits.begin(), bits.end(), uint8_t{0});
    }
    // A graphics newline after the last band could scroll the screen: only between bands.
    if (top + 6 < image.height) out += '-';
  }
  out += esc::kSt;
}

}  // namespace vampires
