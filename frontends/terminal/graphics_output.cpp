#include "frontends/terminal/graphics_output.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {
namespace {

// The primary device attributes reply: ESC [ ? parameters c.
struct AttributesReply {
  std::size_t start = std::string_view::npos;
  std::string_view parameters;
};

AttributesReply FindAttributesReply(std::string_view replies) {
  const std::string_view prefix = esc::kPrivateReplyPrefix;
  for (std::size_t at = replies.find(prefix); at != std::string_view::npos;
       at = replies.find(prefix, at + 1)) {
    std::size_t end = at + prefix.size();
    while (end < replies.size() &&
           ((replies[end] >= '0' && replies[end] <= '9') || replies[end] == ';'))
      ++end;
    if (end < replies.size() && replies[end] == 'c')
      return {at, replies.substr(at + prefix.size(), end - (at + prefix.size()))};
  }
  return {};
}

bool HasParameter(std::string_view parameters, std::string_view wanted) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    if (parameters.substr(0, semicolon) == wanted) return true;
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return false;
}

}  // namespace

std::string_view GraphicsQuery() {
  return esc::kJoined<esc::kKittyQuery, esc::kPrimaryDeviceAttributes>;
}

bool GraphicsRepliesComplete(std::string_view replies) {
  return FindAttributesReply(replies).start != std::string_view::npos;
}

std::optional<GraphicsMeans> ParseGraphicsMeans(std::string_view name) {
  if (name == "sixel") return GraphicsMeans::Sixel;
  if (name == "kitty") return GraphicsMeans::Kitty;
  if (name == "braille") return GraphicsMeans::Braille;
  return std::nullopt;
}

GraphicsMeans ChooseGraphicsMeans(std::string_view replies, std::optional<GraphicsMeans> forced) {
  if (forced) return *forced;
  const AttributesReply attributes = FindAttributesReply(replies);
  const std::size_t graphicsReply = replies.find(esc::kKittyCommand);
  if (graphicsReply != std::string_view::npos && graphicsReply < attributes.start)
    return GraphicsMeans::Kitty;
  if (attributes.start != std::string_view::npos && HasParameter(attributes.parameters, "4"))
    return GraphicsMeans::Sixel;
  return GraphicsMeans::Braille;
}

IndexedImage ScaleFramebuffer(const Framebuffer& framebuffer, int width, int height) {
  IndexedImage image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height)};
  // The source columns and rows each image pixel covers: at least one, none twice.
  std::vector<int> columnStart(width + 1);
  for (int x = 0; x <= width; ++x) columnStart[x] = x * kGraphicsWidth / width;
  for (int y = 0; y < height; ++y) {
    const int top = y * kGraphicsHeight / height;
    const int bottom = std::max(top + 1, (y + 1) * kGraphicsHeight / height);
    for (int x = 0; x < width; ++x) {
      const int left = columnStart[x];
      const int right = std::max(left + 1, columnStart[x + 1]);
      uint8_t colour = framebuffer.At(left, top);
      if (right - left > 1 || bottom - top > 1) {
        std::array<int, 16> counts{};
        for (int sy = top; sy < bottom; ++sy) {
          const uint8_t* row = &framebuffer.pixels[static_cast<std::size_t>(sy) * kGraphicsWidth];
          for (int sx = left; sx < right; ++sx) ++counts[row[sx] & 15];
        }
        colour = 0;
        for (int c = 1; c < 16; ++c)
          if (counts[c] > counts[colour] || (colour == 0 && counts[c] > 0)) colour = c;
      }
      image.pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
  return image;
}

void PixelImageSize(const TerminalGeometry& geometry, int& width, int& height) {
  width = kGraphicsWidth;
  height = kGraphicsHeight;
  if (geometry.pixelWidth <= 0 || geometry.pixelHeight <= 0 || geometry.rows <= 0) return;
  const long availableWidth = geometry.pixelWidth;
  // One text row stays free below the image, so that no terminal scrolls it away.
  const long availableHeight =
      static_cast<long>(geometry.pixelHeight) * std::max(1, geometry.rows - 1) / geometry.rows;
  const long factor = std::min(availableWidth / kGraphicsWidth, availableHeight / kGraphicsHeight);
  if (factor >= 1) {
    width = static_cast<int>(kGraphicsWidth * factor);
    height = static_cast<int>(kGraphicsHeight * factor);
    return;
  }
  // Smaller than 640 x 480: the largest 4:3 size that fits.
  if (availableWidth * 3 <= availableHeight * 4) {
    width = static_cast<int>(availableWidth);
    height = static_cast<int>(availableWidth * 3 / 4);
  } else {
    height = static_cast<int>(availableHeight);
    width = static_cast<int>(availableHeight * 4 / 3);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void EncodeGraphicsFrame(const Framebuffer& framebuffer, GraphicsMeans means,
                         const TerminalGeometry& geometry, std::string& out) {
  if (means == GraphicsMeans::Braille) {
    EncodeBraille(framebuffer, geometry, out);
    return;
  }
  int width = 0;
  int height = 0;
  PixelImageSize(geometry, width, height);
  const IndexedImage image = ScaleFramebuffer(framebuffer, width, height);
  out += esc::kResetAttributes;
  out += esc::kClearScreen;
  out += esc::kCursorHome;
  if (means == GraphicsMeans::Sixel)
    EncodeSixel(image, out);
  else
    EncodeKitty(image, out);
  out += esc::kCursorHome;
}

std::string_view GraphicsLeaveSequence(GraphicsMeans means) {
  return means == GraphicsMeans::Kitty ? esc::kKittyDeleteAll : "";
}

}  // namespace vampires
