#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vampires::testing {

// What a terminal makes of the image sequences the front-end sends: decoders written from the
// protocols, independent of the encoders they check.

// A sixel image as a terminal paints it: colour registers by pixel, -1 where nothing was painted.
struct SixelImage {
  int width = 0;
  int height = 0;
  std::map<int, uint32_t> palette;  // register -> 0xRRGGBB of the percentages (0 to 100) defined
  std::vector<int> registers;       // row by row
  int At(int x, int y) const { return registers[static_cast<std::size_t>(y) * width + x]; }
};

// An image in 24-bit colour, 0xRRGGBB row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// A sixel image from its DCS body (after "q", before ST): raster size, palette, bands. An error on
// anything a VT340 would not draw as this encoder means it (a pixel outside the raster included).
Result<SixelImage> DecodeSixel(std::string_view body);
// The body of the first sixel DCS in `text`, or empty.
std::string_view SixelBody(std::string_view text);
// Each pixel in the PC colour nearest its register's definition (percentages lose a little);
// an error when a pixel was never painted.
Result<RgbImage> SixelToPcColours(const SixelImage& image);

// Standard base64, padding and bytes outside the alphabet skipped.
std::string Base64Decode(std::string_view text);

// One APC G chunk of the kitty graphics protocol: its keys and its payload (after ';').
struct KittyChunk {
  std::string_view keys;
  std::string_view payload;
  bool hasPayload = false;
};
// Every APC G chunk in `text`, in order; a chunk without its ST ends the list.
std::vector<KittyChunk> KittyChunks(std::string_view text);
// The image of the chunks in `text`, from the first that transmits (a=T) to the one marked m=0;
// every chunk's own base64 decoded separately, as the protocol has it.
Result<RgbImage> DecodeKitty(std::string_view text);

// Braille cells (U+2800 to U+28FF) in `text`; with `colour` (an SGR parameter such as "93"), only
// those drawn while that was the last colour set.
int BrailleCells(std::string_view text, std::string_view colour = "");

}  // namespace vampires::testing
