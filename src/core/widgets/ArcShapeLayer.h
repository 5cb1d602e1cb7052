#pragma once

#include <optional>

#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"
#include "platform/ui/views/Layer.h"

// A shape layer of the gauges: one circular arc stroked without fill, drawn by the view that holds it
// (from its drawRect), in that view's coordinates. Its stroke end, like the platform's, is stored as set
// and drawn within 0 and 1. Animations of its values are recorded on layer().
class ArcShapeLayer {
 public:
  struct Arc {
    ui::Point center;
    double radius = 0;
    double startAngle = 0;  // radians from the positive x axis; clockwise is clockwise on screen
    double endAngle = 0;
    bool clockwise = true;
    bool operator==(const Arc&) const = default;
  };

  // No path draws nothing.
  const std::optional<Arc>& path() const { return path_; }
  void setPath(std::optional<Arc> path) { path_ = path; }
  // The point of the path at `fraction` of its length.
  std::optional<ui::Point> pointAtFraction(double fraction) const;

  std::optional<ui::Color> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<ui::Color> c) { strokeColor_ = c; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  ui::LineCap lineCap() const { return lineCap_; }
  void setLineCap(ui::LineCap c) { lineCap_ = c; }
  ui::LineJoin lineJoin() const { return lineJoin_; }
  void setLineJoin(ui::LineJoin j) { lineJoin_ = j; }
  double opacity() const { return opacity_; }
  void setOpacity(double o) { opacity_ = o; }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double e) { strokeEnd_ = e; }
  // 0 pauses the layer's animations, as the platform's layer speed does.
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o) { shadowOpacity_ = o; }
  // In the holding view's coordinates; the path is in the layer's own.
  ui::Rect frame() const { return frame_; }
  void setFrame(const ui::Rect& f) { frame_ = f; }

  ui::Layer& layer() { return layer_; }
  const ui::Layer& layer() const { return layer_; }

  // Strokes the arc up to its stroke end into `cr`; `color` stands in for the stroke colour (a layer
  // that serves as the mask of a coloured one).
  void draw(cairo_t* cr, std::optional<ui::Color> color = std::nullopt) const;

 private:
  // The signed sweep of the path from start to end, in the path's direction.
  double sweep() const;

  std::optional<Arc> path_;
  std::optional<ui::Color> strokeColor_ = ui::Color::blackColor();
  double lineWidth_ = 1;
  ui::LineCap lineCap_ = ui::LineCap::butt;
  ui::LineJoin lineJoin_ = ui::LineJoin::miter;
  double opacity_ = 1;
  double strokeEnd_ = 1;
  float speed_ = 1;
  double shadowOpacity_ = 0;
  ui::Rect frame_;
  ui::Layer layer_;
};
