#pragma once

#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"

namespace ui {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// A path in points, filled or stroked into the current graphics context. Angles are in radians from
// the positive x axis; clockwise is clockwise on screen (y grows downwards).
class BezierPath {
 public:
  enum class ElementType { moveTo, lineTo, quadCurveTo, curveTo, arc, close };
  struct Element {
    ElementType type = ElementType::moveTo;
    Point points[3];  // end point first, then control points; the centre for an arc
    double radius = 0, startAngle = 0, endAngle = 0;
    bool clockwise = true;
  };

  BezierPath() = default;
  static BezierPath bezierPathWithRect(const Rect& rect);
  static BezierPath bezierPathWithOvalInRect(const Rect& rect);
  static BezierPath bezierPathWithRoundedRectCornerRadius(const Rect& rect, double radius);
  static BezierPath bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(Point center, double radius,
                                                                             double startAngle,
                                                                             double endAngle, bool clockwise);

  void moveToPoint(Point p);
  void addLineToPoint(Point p);
  void addQuadCurveToPointControlPoint(Point end, Point control);
  void addCurveToPointControlPoint1ControlPoint2(Point end, Point control1, Point control2);
  // Joins the current point to the arc's start with a line, as the platform does.
  void addArcWithCenterRadiusStartAngleEndAngleClockwise(Point center, double radius, double startAngle,
                                                         double endAngle, bool clockwise);
  void closePath();
  void appendPath(const BezierPath& other);
  void removeAllPoints() { elements_.clear(); }

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  LineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(LineCap c) { lineCap_ = c; }
  LineJoin lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(LineJoin j) { lineJoin_ = j; }

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // The smallest rectangle holding the path's points (control points included).
  Rect bounds() const;

  // Adds the path to `cr`'s current path.
  void addToContext(cairo_t* cr) const;
  // With the current context's fill or stroke colour; nothing outside drawing.
  void fill() const;
  void stroke() const;

 private:
  std::vector<Element> elements_;
  double lineWidth_ = 1;
  LineCap lineCap_ = LineCap::butt;
  LineJoin lineJoin_ = LineJoin::miter;
};

}  // namespace ui
