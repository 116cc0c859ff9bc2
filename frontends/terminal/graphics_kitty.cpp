#include <algorithm>

#include "frontends/terminal/escape_sequences.hpp"
#include "frontends/terminal/graphics_output.hpp"

namespace vampires {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kChunkBytes = 3072;  // 4096 characters of base64 a chunk

void AppendBase64(const uint8_t* data, std::size_t size, std::string& out) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < size) {
    const uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

void EncodeKitty(const IndexedImage& image, std::string& out) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint8_t c : image.pixels) {
    const uint32_t colour = kPcPalette[c];  // 0 to 15: ScaleFramebuffer masks the frame
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  // The frame before replaces nothing by itself: remove it first. q=2 keeps the terminal from
  // answering, which would arrive as keys; C=1 leaves the cursor where it is.
  out += esc::kKittyDeleteAll;
  for (std::size_t at = 0; at < rgb.size(); at += kChunkBytes) {
    const std::size_t size = std::min(kChunkBytes, rgb.size() - at);
    const bool more = at + size < rgb.size();
    out += esc::kKittyCommand;
    if (at == 0)
      out += "a=T,f=24,i=1,q=2,C=1,s=" + std::to_string(image.width) +
             ",v=" + std::to_string(image.height) + ",";
    out += more ? "m=1;" : "m=0;";
    AppendBase64(rgb.data() + at, size, out);
    out += esc::kSt;
  }
}

}  // namespace vampires
