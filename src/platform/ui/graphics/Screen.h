#pragma once

#include "platform/ui/graphics/Geometry.h"

namespace ui {

// The device screen. Screens scale their design frames by its size, so tests may set any size.
class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return Rect(0, 0, size_.width, size_.height); }
  void setSize(Size size) { size_ = size; }
  // Pixels per point; pictures are painted at this scale.
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale; }
  // Back to 320 × 568 points at scale 2 (between tests).
  void reset() { *this = Screen(); }

 private:
  Size size_{320, 568};
  double scale_ = 2;
};

}  // namespace ui
