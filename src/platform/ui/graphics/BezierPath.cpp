/*
 * Records a path as a list of elements and replays it into Cairo only when it is measured, filled
 * or stroked. The factories and the add methods just append to elements_; addToContext turns each
 * element into a Cairo call, so what an element draws can depend on the current point left by
 * those before it. bounds replays into a throwaway context, while fill and stroke replay into the
 * context GraphicsContext holds as current, with the colour kept there.
 */
#include "platform/ui/graphics/BezierPath.h"

#include <cmath>

#include <cairo.h>

#include "platform/ui/graphics/GraphicsContext.h"

namespace ui {

BezierPath BezierPath::bezierPathWithRect(const Rect& rect) {
  BezierPath p;
  // Standardising first gives a negative size the same corners in the same order: Rect(10, 10, -4,
  // 6) runs from (6, 10) to (10, 10), (10, 16) and (6, 16), clockwise on screen.
  Rect r = rect.standardized();
  p.moveToPoint(r.origin);
  p.addLineToPoint({r.maxX(), r.minY()});
  p.addLineToPoint({r.maxX(), r.maxY()});
  p.addLineToPoint({r.minX(), r.maxY()});
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& rect) {
  // Four cubic quarters; the constant places the control points on the tangents.
  constexpr double k = 0.5522847498;
  Rect r = rect.standardized();
  double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  BezierPath p;
  // Starts at the rightmost point and goes by the bottom, left and top back to it. For a circle of
  // radius 10 the first quarter's control points lie at (cx + 10, cy + 5.52) and (cx + 5.52, cy +
  // 10).
  p.moveToPoint({cx + rx, cy});
  p.addCurveToPointControlPoint1ControlPoint2({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithRoundedRectCornerRadius(const Rect& rect, double radius) {
  Rect r = rect.standardized();
  // The radius is held to half the shorter side so that neighbouring corners cannot overlap: 30
  // asked of a 100 × 40 rectangle becomes 20, and its short sides turn into half circles.
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  // Also taken by a rectangle without width or height, whose radius has just been clamped to 0.
  if (radius == 0) return bezierPathWithRect(r);
  BezierPath p;
  // Only the corners are added. Cairo joins the current point to each arc's start, which draws the
  // straight edges, so the arcs must follow one another in this order. The last arc ends at this
  // starting point.
  p.moveToPoint({r.minX() + radius, r.minY()});
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.maxX() - radius, r.minY() + radius}, radius,
                                                      -M_PI / 2, 0, true);
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.maxX() - radius, r.maxY() - radius}, radius, 0,
                                                      M_PI / 2, true);
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.minX() + radius, r.maxY() - radius}, radius,
                                                      M_PI / 2, M_PI, true);
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.minX() + radius, r.minY() + radius}, radius, M_PI,
                                                      3 * M_PI / 2, true);
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(Point center, double radius,
                                                                                double startAngle,
                                                                                double endAngle,
                                                                                bool clockwise) {
  BezierPath p;
  // With no point before the arc there is nothing to join it to, so the path begins at the arc's
  // own start.
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise(center, radius, startAngle, endAngle, clockwise);
  return p;
}

void BezierPath::moveToPoint(Point p) {
  Element e;
  e.type = ElementType::moveTo;
  e.points[0] = p;
  elements_.push_back(e);
}

void BezierPath::addLineToPoint(Point p) {
  Element e;
  e.type = ElementType::lineTo;
  e.points[0] = p;
  elements_.push_back(e);
}

void BezierPath::addQuadCurveToPointControlPoint(Point end, Point control) {
  Element e;
  e.type = ElementType::quadCurveTo;
  e.points[0] = end;
  e.points[1] = control;
  elements_.push_back(e);
}

void BezierPath::addCurveToPointControlPoint1ControlPoint2(Point end, Point control1, Point control2) {
  Element e;
  e.type = ElementType::curveTo;
  e.points[0] = end;
  e.points[1] = control1;
  e.points[2] = control2;
  elements_.push_back(e);
}

void BezierPath::addArcWithCenterRadiusStartAngleEndAngleClockwise(Point center, double radius,
                                                                   double startAngle, double endAngle,
                                                                   bool clockwise) {
  // Nothing is computed here; the joining line appears when addToContext replays the arc after the
  // elements before it.
  Element e;
  e.type = ElementType::arc;
  e.points[0] = center;
  e.radius = radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  elements_.push_back(e);
}

void BezierPath::closePath() {
  Element e;
  e.type = ElementType::close;
  elements_.push_back(e);
}

void BezierPath::appendPath(const BezierPath& other) {
  // Only the elements are taken over; this path keeps its own line width, cap and join.
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void BezierPath::addToContext(cairo_t* cr) const {
  // The path goes on from whatever `cr` already holds, which is why fill and stroke clear the
  // current path first and bounds uses a new context.
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::moveTo:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case ElementType::lineTo:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case ElementType::quadCurveTo: {
        // A quadratic as the cubic with the same shape.
        double x0, y0;
        // Each cubic control point lies two thirds of the way from an end to the quadratic's one
        // control point, so the start must be asked of Cairo. From (0, 0) by (3, 6) to (6, 0) they
        // are (2, 4) and (4, 4).
        cairo_get_current_point(cr, &x0, &y0);
        Point c = e.points[1], p = e.points[0];
        cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                       p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
        break;
      }
      case ElementType::curveTo:
        // Cairo wants the control points first and the end last, while an element stores its end
        // first.
        cairo_curve_to(cr, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y, e.points[0].x,
                       e.points[0].y);
        break;
      case ElementType::arc:
        // On a y-down surface Cairo's positive direction is clockwise on screen, as the platform's is.
        if (e.clockwise)
          cairo_arc(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
        else
          cairo_arc_negative(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
        break;
      case ElementType::close:
        // Cairo's current point is then the start of the closed part, and a line added next begins
        // there.
        cairo_close_path(cr);
        break;
    }
  }
}

Rect BezierPath::bounds() const {
  // The null rectangle drops out of Rect::unionWith, where a zero rectangle at the origin would
  // stretch the union to (0, 0).
  if (elements_.empty()) return Rect::null();
  // The surface is there only because a Cairo context needs one; its size does not limit the
  // extents, and the line width is not counted in them.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  addToContext(cr);
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// Changes the context's own state, so it belongs between a save and a restore, as in stroke.
void applyStyle(cairo_t* cr, double width, LineCap cap, LineJoin join) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                         : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                          : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                    : CAIRO_LINE_JOIN_MITER);
}

}  // namespace

void BezierPath::fill() const {
  cairo_t* cr = GraphicsContext::current();
  if (!cr) return;
  Color c = GraphicsContext::fillColor();
  cairo_save(cr);
  // Saving does not cover the path in Cairo, so points left by earlier drawing are dropped here or
  // they would be filled too.
  cairo_new_path(cr);
  addToContext(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

void BezierPath::stroke() const {
  cairo_t* cr = GraphicsContext::current();
  if (!cr) return;
  Color c = GraphicsContext::strokeColor();
  cairo_save(cr);
  cairo_new_path(cr);
  addToContext(cr);
  // The width is in the context's units, so a scale in force when the path is stroked widens the
  // line with it.
  applyStyle(cr, lineWidth_, lineCap_, lineJoin_);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace ui
