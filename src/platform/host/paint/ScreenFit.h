#pragma once

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace host {

// Where the phone's screen lies in a window of any size: as large as fits with its shape kept, centred
// between black bars. Its corner lies on a whole device pixel, so the picture, painted at the device
// pixels, reaches the window as it is and is never resampled. Knows no toolkit, so tests can check it.
class ScreenFit {
 public:
  ScreenFit() = default;
  // `screen` points in a window of `width` × `height` toolkit pixels of `factor` device pixels each.
  ScreenFit(ui::Size screen, double width, double height, int factor);

  // Toolkit pixels a point.
  double scale() const { return scale_; }
  // Device pixels a point: the scale the painter paints at.
  double deviceScale() const { return scale_ * factor_; }
  int factor() const { return factor_; }
  // The screen's top-left corner in the window, in toolkit pixels.
  ui::Point origin() const { return origin_; }

  // A place in the window as a place on the screen, in points: where a pointer that is down moves or
  // lifts, which may be past the screen's edge.
  ui::Point toPoints(ui::Point inWindow) const;
  // Where a pointer goes down or scrolls: nothing in the bars beside the screen.
  std::optional<ui::Point> toPointsOnScreen(ui::Point inWindow) const;
  // A rectangle of the screen, in points, in the window's toolkit pixels. In the header: the web engine's
  // module uses it without linking this library.
  ui::Rect toWindow(const ui::Rect& points) const {
    return ui::Rect(origin_.x + points.x() * scale_, origin_.y + points.y() * scale_, points.width() * scale_,
                    points.height() * scale_);
  }

  // Toolkit pixels a point for a window opening where `area` toolkit pixels are free: the largest step
  // of a quarter at which the whole screen fits, from 1 to 4 (so a very small area still shows it at 1).
  static double openingScale(ui::Size screen, ui::Size area);
  // The whole pixels `points` take at `scale` (at least one): the last one partly covered, but none more
  // for the rounding of a division (900 pixels over 568 points, times 568).
  static int pixelsFor(double points, double scale);

 private:
  ui::Size screen_{320, 568};
  double scale_ = 1;
  int factor_ = 1;
  ui::Point origin_;
};

}  // namespace host
