#include "tests/support/terminal_images.hpp"

#include <cctype>
#include <cstdlib>

#include "common/framebuffer.hpp"

namespace vampires::testing {

namespace {

// A decimal number at `i` of `text`, `i` moved past it; 0 when there is none.
int NumberAt(std::string_view text, std::size_t& i) {
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    value = value * 10 + (text[i++] - '0');
  return value;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int KeyValue(std::string_view keys, std::string_view key) {
  const std::size_t k = keys.find(key);
  return k == keys.npos ? -1 : std::atoi(std::string(keys.substr(k + key.size())).c_str());
}

}  // namespace

Result<SixelImage> DecodeSixel(std::string_view body) {
  SixelImage image;
  std::size_t i = 0;
  if (body.empty() || body[0] != '"') return Error{"no raster attributes"};
  ++i;
  NumberAt(body, i);  // pixel aspect ratio
  ++i;
  NumberAt(body, i);
  ++i;
  image.width = NumberAt(body, i);
  ++i;
  image.height = NumberAt(body, i);
  if (image.width <= 0 || image.height <= 0) return Error{"no image size"};
  image.registers.assign(static_cast<std::size_t>(image.width) * image.height, -1);
  image.palette.clear();
  int colour = 0;
  int x = 0;
  int top = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '#') {
      ++i;
      colour = NumberAt(body, i);
      if (i < body.size() && body[i] == ';') {  // a colour definition: ;2;r;g;b in percent
        ++i;
        if (NumberAt(body, i) != 2) return Error{"not an RGB colour"};
        uint32_t value = 0;
        for (int k = 0; k < 3; ++k) {
          ++i;
          value = value << 8 | static_cast<uint32_t>(NumberAt(body, i));
        }
        image.palette[colour] = value;
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      top += 6;
      ++i;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = NumberAt(body, i);
      }
      if (i >= body.size() || body[i] < '?' || body[i] > '~') return Error{"bad repeat"};
      const int bits = body[i++] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int row = 0; row < 6; ++row) {
          if (!(bits >> row & 1)) continue;
          if (x >= image.width || top + row >= image.height)
            return Error{"a pixel outside the raster at " + std::to_string(x) + ", " +
                         std::to_string(top + row)};
          image.registers[static_cast<std::size_t>(top + row) * image.width + x] = colour;
        }
    } else {
      return Error{"unexpected byte " + std::to_string(int(c))};
    }
  }
  if (top + 6 < image.height) return Error{"bands missing"};
  return image;
}

std::string_view SixelBody(std::string_view text) {
  const std::size_t dcs = text.find("\x1bP");
  if (dcs == text.npos) return {};
  const std::size_t q = text.find('q', dcs);
  const std::size_t st = text.find("\x1b\\", dcs);
  if (q == text.npos || st == text.npos || q > st) return {};
  return text.substr(q + 1, st - q - 1);
}

Result<RgbImage> SixelToPcColours(const SixelImage& image) {
  RgbImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(image.registers.size());
  for (std::size_t p = 0; p < image.registers.size(); ++p) {
    if (image.registers[p] < 0) return Error{"a pixel never drawn"};
    const auto found = image.palette.find(image.registers[p]);
    if (found == image.palette.end()) return Error{"a register never defined"};
    uint32_t defined = 0;
    for (int shift : {16, 8, 0})
      defined = defined << 8 | ((found->second >> shift & 255) * 255 + 50) / 100;
    long best = -1;
    for (uint32_t pc : kPcPalette) {
      long distance = 0;
      for (int shift : {16, 8, 0}) {
        const long d =
            static_cast<long>(defined >> shift & 255) - static_cast<long>(pc >> shift & 255);
        distance += d * d;
      }
      if (best < 0 || distance < best) {
        best = distance;
        out.rgb[p] = pc;
      }
    }
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = Base64Value(c);
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

std::vector<KittyChunk> KittyChunks(std::string_view text) {
  std::vector<KittyChunk> chunks;
  for (std::size_t at = text.find("\x1b_G"); at != text.npos; at = text.find("\x1b_G", at + 1)) {
    const std::size_t end = text.find("\x1b\\", at);
    if (end == text.npos) break;
    const std::string_view chunk = text.substr(at + 3, end - at - 3);
    const std::size_t semicolon = chunk.find(';');
    KittyChunk c{chunk.substr(0, semicolon), {}, semicolon != chunk.npos};
    if (c.hasPayload) c.payload = chunk.substr(semicolon + 1);
    chunks.push_back(c);
  }
  return chunks;
}

Result<RgbImage> DecodeKitty(std::string_view text) {
  RgbImage image;
  std::string bytes;
  bool started = false;
  for (const KittyChunk& chunk : KittyChunks(text)) {
    if (!started) {
      if (chunk.keys.find("a=T") == chunk.keys.npos) continue;  // a deletion before the image
      started = true;
      if (KeyValue(chunk.keys, "f=") != 24) return Error{"not 24-bit RGB"};
      image.width = KeyValue(chunk.keys, "s=");
      image.height = KeyValue(chunk.keys, "v=");
    }
    if (!chunk.hasPayload) return Error{"a chunk without payload"};
    if (chunk.payload.size() % 4 != 0) return Error{"a chunk's base64 is not whole"};
    bytes += Base64Decode(chunk.payload);
    if (chunk.keys.find("m=0") != chunk.keys.npos) {
      if (image.width <= 0 || image.height <= 0) return Error{"no image size"};
      if (bytes.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return Error{"image of " + std::to_string(bytes.size()) + " bytes"};
      image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
      for (std::size_t p = 0; p < image.rgb.size(); ++p)
        image.rgb[p] = uint32_t{static_cast<uint8_t>(bytes[3 * p])} << 16 |
                       uint32_t{static_cast<uint8_t>(bytes[3 * p + 1])} << 8 |
                       static_cast<uint8_t>(bytes[3 * p + 2]);
      return image;
    }
    if (chunk.keys.find("m=1") == chunk.keys.npos) return Error{"a chunk neither more nor last"};
  }
  return Error{started ? "no final chunk" : "no image transmitted"};
}

int BrailleCells(std::string_view text, std::string_view colour) {
  int cells = 0;
  std::string_view current;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '\x1b' && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
        ++end;
      if (end < text.size() && text[end] == 'm') current = text.substr(i + 2, end - i - 2);
      i = end;
    } else if (static_cast<unsigned char>(text[i]) == 0xE2 &&
               (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0) {
      if (colour.empty() || current == colour) ++cells;
      i += 2;
    }
  }
  return cells;
}

}  // namespace vampires::testing
