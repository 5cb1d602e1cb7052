/*
 * Paints two shapes straight into the current graphics context, each building its own path and
 * setting the colours it needs before painting, so no call depends on another.
 */
#include "core/widgets/DrawLines.h"

#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/GraphicsContext.h"

void DrawLines::drawRoundedRectanglePathColorRadiusLineWidth(const ui::Rect& rect, const ui::Color& color,
                                                             float radius, float lineWidth) {
  // One path serves both steps. The stroke is centred on the outline, so filling after it would
  // cover its inner half.
  ui::BezierPath path = ui::BezierPath::bezierPathWithRoundedRectCornerRadius(rect, radius);
  path.setLineWidth(lineWidth);
  ui::GraphicsContext::setFillColor(ui::Color::whiteColor());
  path.fill();
  ui::GraphicsContext::setStrokeColor(color);
  path.stroke();
}

void DrawLines::drawBezierPathLastpointColorLineWidth(ui::Point start, ui::Point end, const ui::Color& color,
                                                      float lineWidth) {
  ui::BezierPath path;
  path.moveToPoint(start);
  path.addLineToPoint(end);
  path.setLineWidth(lineWidth);
  ui::GraphicsContext::setStrokeColor(color);
  path.stroke();
}
