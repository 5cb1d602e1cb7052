#pragma once

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"

// Drawing routines for a view's drawRect: they draw into the current graphics context and do nothing
// outside drawing. Like the platform's colour setters, they leave the context's fill and stroke colours
// at what they last drew with.
class DrawLines {
 public:
  DrawLines() = delete;

  // The rectangle with rounded corners, filled white, its outline stroked in `color`.
  static void drawRoundedRectanglePathColorRadiusLineWidth(const ui::Rect& rect, const ui::Color& color,
                                                           float radius, float lineWidth);
  // A straight line from `start` to `end` in `color`.
  static void drawBezierPathLastpointColorLineWidth(ui::Point start, ui::Point end, const ui::Color& color,
                                                    float lineWidth);
};
