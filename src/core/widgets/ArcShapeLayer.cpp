/*
 * Draws one circular arc with cairo, optionally over an offset shadow. The signed sweep is the
 * base of both the drawing and the point lookup, so a marker placed by fraction lies on the
 * stroked line.
 */
#include "core/widgets/ArcShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cairo.h>

namespace {

cairo_line_cap_t cairoCap(ui::LineCap cap) {
  switch (cap) {
    case ui::LineCap::round:
      return CAIRO_LINE_CAP_ROUND;
    case ui::LineCap::square:
      return CAIRO_LINE_CAP_SQUARE;
    case ui::LineCap::butt:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(ui::LineJoin join) {
  switch (join) {
    case ui::LineJoin::round:
      return CAIRO_LINE_JOIN_ROUND;
    case ui::LineJoin::bevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case ui::LineJoin::miter:
      break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

}  // namespace

double ArcShapeLayer::sweep() const {
  if (!path_) return 0;
  double s = path_->endAngle - path_->startAngle;
  // Like the platform's arcs: going the other way round than the angles say takes the rest of the turn.
  constexpr double kTurn = 2 * std::numbers::pi;
  // Clockwise from 3 to 1 gives -2, which becomes about 4.28, the long way round. A difference of
  // exactly minus one turn becomes a full turn, not nothing.
  if (path_->clockwise && s < 0) s = std::fmod(s, kTurn) + kTurn;
  if (!path_->clockwise && s > 0) s = std::fmod(s, kTurn) - kTurn;
  return s;
}

// The fraction is not clamped: values outside 0 to 1 continue along the circle past the arc's
// ends.
std::optional<ui::Point> ArcShapeLayer::pointAtFraction(double fraction) const {
  if (!path_) return std::nullopt;
  double angle = path_->startAngle + sweep() * fraction;
  return ui::Point{path_->center.x + path_->radius * std::cos(angle),
                   path_->center.y + path_->radius * std::sin(angle)};
}

void ArcShapeLayer::draw(cairo_t* cr, std::optional<ui::Color> color) const {
  const std::optional<ui::Color> stroke = color ? color : strokeColor_;
  if (!cr || !path_ || !stroke || !(path_->radius > 0) || !(lineWidth_ > 0) || !(opacity_ > 0)) return;
  // NaN fails every comparison and so draws nothing, like an empty stroke.
  const double end = std::clamp(strokeEnd_, 0.0, 1.0);
  if (!(end > 0)) return;
  const double start = path_->startAngle;
  const double stop = start + sweep() * end;
  auto addArc = [&](double dx, double dy) {
    // Drops any current point, since cairo would otherwise join it to the arc with a straight
    // line.
    cairo_new_path(cr);
    // The call must match the sweep's sign: cairo_arc raises a smaller end angle by whole turns
    // and would draw the complement.
    if (stop >= start) {
      cairo_arc(cr, path_->center.x + dx, path_->center.y + dy, path_->radius, start, stop);
    } else {
      cairo_arc_negative(cr, path_->center.x + dx, path_->center.y + dy, path_->radius, start, stop);
    }
  };
  // Keeps the translation and the line settings from reaching the caller's later drawing.
  cairo_save(cr);
  cairo_translate(cr, frame_.origin.x, frame_.origin.y);
  cairo_set_line_width(cr, lineWidth_);
  cairo_set_line_cap(cr, cairoCap(lineCap_));
  cairo_set_line_join(cr, cairoJoin(lineJoin_));
  if (shadowOpacity_ > 0) {
    // The platform's default layer shadow: black, 3 points up; drawn here without its blur.
    addArc(0, -3);
    cairo_set_source_rgba(cr, 0, 0, 0, std::min(1.0, shadowOpacity_) * opacity_);
    cairo_stroke(cr);
  }
  // After the shadow, so that the arc covers it where they overlap.
  addArc(0, 0);
  cairo_set_source_rgba(cr, stroke->red, stroke->green, stroke->blue,
                        stroke->alpha * std::min(1.0, opacity_));
  cairo_stroke(cr);
  cairo_restore(cr);
}
