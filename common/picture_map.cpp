#include "common/picture_map.hpp"

#include <algorithm>
#include <climits>

namespace vampires {
namespace {

// A text within this many pixels of the frame's edge belongs with it: a glyph's width.
constexpr int kNearFrame = 8;

}  // namespace

AxisMap::AxisMap(int source, int size, int low, int high, double textScale)
    : source_(std::max(source, 1)),
      size_(std::max(size, 1)),
      low_(std::clamp(low, 0, source_ - 1)),
      high_(std::clamp(high, low_, source_ - 1)),
      textScale_(textScale) {
  const double even = double(size_) / source_;
  marginScale_ = std::max(even, textScale_);
  const double margins = double(low_) + (source_ - 1 - high_);
  const double inner = high_ + 1 - low_;
  innerScale_ = (size_ - marginScale_ * margins) / inner;
  // No room for the frame between margins of their own size: the picture is scaled evenly.
  if (innerScale_ < even / 4) marginScale_ = innerScale_ = even;
}

double AxisMap::Map(double v) const {
  if (v <= low_) return v * marginScale_;
  const double lowAt = low_ * marginScale_;
  if (v <= high_ + 1) return lowAt + (v - low_) * innerScale_;
  return lowAt + (high_ + 1 - low_) * innerScale_ + (v - high_ - 1) * marginScale_;
}

double AxisMap::Unmap(double u) const {
  const double lowAt = low_ * marginScale_;
  if (u <= lowAt) return u / marginScale_;
  const double highAt = lowAt + (high_ + 1 - low_) * innerScale_;
  if (u <= highAt) return low_ + (u - lowAt) / innerScale_;
  return high_ + 1 + (u - highAt) / marginScale_;
}

double AxisMap::PlaceText(int start, int length) const {
  const int end = start + length;  // one past the text's last pixel
  const double width = length * textScale_;
  double at;
  if (start <= low_ + kNearFrame) {
    at = Map(low_) + (start - low_) * textScale_;  // by the frame's near edge, or in its margin
  } else if (end > high_ + 1 - kNearFrame) {
    at = Map(high_ + 1) + (start - high_ - 1) * textScale_;  // by its far edge
  } else {
    at = Map((start + end) / 2.0) - width / 2;
  }
  return std::clamp(at, 0.0, std::max(0.0, size_ - width));
}

std::pair<double, double> PictureMap::PlaceText(const PlacedText& text) const {
  return {x.PlaceText(text.x, 8 * static_cast<int>(text.text.size())), y.PlaceText(text.y, 8)};
}

PictureMap MapPicture(const Framebuffer& framebuffer, int width, int height, double textScaleX,
                      double textScaleY) {
  // The frame: what the lines span; the whole picture where none was drawn.
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  for (const PlacedLine& line : framebuffer.lines) {
    left = std::min({left, line.x1, line.x2});
    right = std::max({right, line.x1, line.x2});
    top = std::min({top, line.y1, line.y2});
    bottom = std::max({bottom, line.y1, line.y2});
  }
  if (framebuffer.lines.empty()) {
    left = top = 0;
    right = kGraphicsWidth - 1;
    bottom = kGraphicsHeight - 1;
  }
  return {AxisMap(kGraphicsWidth, width, left, right, textScaleX),
          AxisMap(kGraphicsHeight, height, top, bottom, textScaleY)};
}

}  // namespace vampires
