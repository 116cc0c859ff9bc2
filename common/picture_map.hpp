#pragma once
#include <utility>

#include "common/framebuffer.hpp"

namespace vampires {

// Where a picture of other units (the pixels of a smaller image, a terminal's braille dots) puts
// what the 640 x 480 framebuffer holds, when its texts keep their own size there: a shrunk plot
// whose labels kept the framebuffer's places would run into its axes, or out of the picture.
//
// The frame is what the lines drawn span (the plot's axes). The margins around it keep the texts'
// scale, so a label beside an axis stays as far from it, and from the edge, as in the framebuffer;
// the frame's inside takes what room is left. Where the picture is no smaller than the texts'
// scale asks, or too small for the margins, it is scaled evenly.
//
// Coordinates are continuous: source pixel i is [i, i+1), and the picture spans [0, size).
class AxisMap {
 public:
  // `source` pixels (640 or 480) onto `size` units; the frame is source pixels [low, high];
  // `textScale` units a source pixel is the texts' own size.
  AxisMap(int source, int size, int low, int high, double textScale);
  AxisMap() : AxisMap(1, 1, 0, 0, 1) {}

  double Map(double v) const;
  double Unmap(double u) const;
  // Where a text from source pixel `start`, `length` pixels long, begins in the picture: kept at
  // its own distance from the frame's edge that it stands within a glyph of, else its middle
  // where the picture puts the framebuffer's; moved in where it would leave the picture.
  double PlaceText(int start, int length) const;
  double textScale() const { return textScale_; }

 private:
  int source_, size_, low_, high_;
  double textScale_;
  double marginScale_, innerScale_;
};

struct PictureMap {
  AxisMap x, y;
  // The top-left corner of a text in the picture.
  std::pair<double, double> PlaceText(const PlacedText& text) const;
};

// The map of `framebuffer` onto a picture of width x height units, a text's 8 x 8 pixels taking
// 8 * textScaleX by 8 * textScaleY units.
PictureMap MapPicture(const Framebuffer& framebuffer, int width, int height, double textScaleX,
                      double textScaleY);

}  // namespace vampires
