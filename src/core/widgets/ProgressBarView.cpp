/*
 * Turns a progress value into a stroked ring. A new value is only stored, with a request for a
 * layout pass; layoutSubviews() then has refreshShapeLayer() give the arc's layer its path and
 * start the stroke animation, and drawRect() paints the circle and the arc over it. lastProgress_
 * holds the value of the previous pass, and its difference from currentProgress_ is what starts an
 * animation.
 */
#include "core/widgets/ProgressBarView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/GraphicsContext.h"

std::shared_ptr<ProgressBarView> ProgressBarView::create(ui::Rect frame) {
  return std::make_shared<ProgressBarView>(frame);
}

ProgressBarView::ProgressBarView(ui::Rect frame) : ui::View(frame) {
  initProcessBar();
}

void ProgressBarView::initProcessBar() {
  delegate_.reset();
  progressBarColor_ = ui::Color::whiteColor();
  wrapperColor_ = ui::Color::whiteColor();
  progressBarShadowOpacity_ = 0.1;
  progressBarArcWidth_ = 2;
  wrapperArcWidth_ = 1;
  duration_ = 0.5;
  currentProgress_ = 0;
  lastProgress_ = 0;
}

void ProgressBarView::setProgressBarColor(const ui::Color& c) {
  progressBarColor_ = c;
  changed();
}

void ProgressBarView::setWrapperColor(const ui::Color& c) {
  wrapperColor_ = c;
  setNeedsDisplay();
}

void ProgressBarView::setProgressBarShadowOpacity(double o) {
  progressBarShadowOpacity_ = o;
  changed();
}

void ProgressBarView::setProgressBarArcWidth(double w) {
  progressBarArcWidth_ = w;
  changed();
}

void ProgressBarView::setWrapperArcWidth(double w) {
  wrapperArcWidth_ = w;
  setNeedsDisplay();
}

// Stored as given: only run() limits the value to 0 to 1 and turns NaN into 0, so the caller keeps
// the range here.
void ProgressBarView::setCurrentProgress(double p) {
  currentProgress_ = p;
  changed();
}

void ProgressBarView::setLastProgress(double p) {
  lastProgress_ = p;
  changed();
}

// The arc's layer takes its colour, shadow and path at the next layout pass, which repaints the ring.
void ProgressBarView::changed() {
  setNeedsLayout();
  setNeedsDisplay();
}

std::shared_ptr<ArcShapeLayer> ProgressBarView::shapeLayer() {
  if (!shapeLayer_) {
    shapeLayer_ = std::make_shared<ArcShapeLayer>();
    // Line width, join and speed are set only on a layer made here; one given through
    // setShapeLayer() keeps its own and takes just the colour and shadow below.
    shapeLayer_->setLineWidth(progressBarArcWidth_);
    shapeLayer_->setLineJoin(ui::LineJoin::bevel);
    shapeLayer_->setSpeed(1);
  }
  shapeLayer_->setStrokeColor(progressBarColor_);
  shapeLayer_->setShadowOpacity(progressBarShadowOpacity_);
  return shapeLayer_;
}

void ProgressBarView::run(double value) {
  auto layer = shapeLayer();
  if (layer->speed() == 0) {
    layer->setSpeed(1);
    return;
  }
  // NaN counts as no progress.
  currentProgress_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  setNeedsLayout();
}

// Makes the layer when there is none, so after a pause() before the first run(), that run() only
// resumes.
void ProgressBarView::pause() {
  shapeLayer()->setSpeed(0);
}

// lastProgress_ keeps the old value, so the next layout pass still sees a change and clears the
// path.
void ProgressBarView::reset() {
  currentProgress_ = 0;
}

std::optional<ArcShapeLayer::Arc> ProgressBarView::ringPath() const {
  if (currentProgress_ == 0) return std::nullopt;
  const ui::Rect area = bounds();
  // Half the line width comes off so that the stroke's outer edge stays within the bounds: 100 by
  // 100 with a line of 2 gives a radius of 49.
  const double radius = std::min(area.width() / 2, area.height() / 2) - progressBarArcWidth_ / 2;
  // A ring too small for its own line has no arc to draw.
  if (!(radius > 0)) return std::nullopt;
  const double top = -std::numbers::pi / 2;
  // At 0.25 the end angle is π/2 - π/2 = 0, the three o'clock point.
  return ArcShapeLayer::Arc{ui::Point{area.midX(), area.midY()}, radius, top,
                            2 * std::numbers::pi * currentProgress_ + top, true};
}

void ProgressBarView::layoutSubviews() {
  ui::View::layoutSubviews();
  refreshShapeLayer();
}

void ProgressBarView::refreshShapeLayer() {
  auto layer = shapeLayer();
  layer->setPath(ringPath());
  if (currentProgress_ != lastProgress_) {
    // The path already ends at the new value, so growing the stroke from the old share of it shows the
    // arc growing from the old value; a falling value is drawn shorter at once.
    ui::LayerAnimation grow;
    grow.keyPath = "strokeEnd";
    // Going from 0.2 to 0.8, the stroke starts at 0.25 of the new path, which is the old length.
    // The test for 0 avoids a division by zero.
    grow.fromValue = currentProgress_ != 0 ? lastProgress_ / currentProgress_ : 0;
    grow.toValue = 1;
    grow.duration = duration_;
    grow.didStop = [weak = std::weak_ptr<ui::View>(weak_from_this())](bool finished) {
      auto self = std::static_pointer_cast<ProgressBarView>(weak.lock());
      if (!self) return;
      if (auto d = self->delegate()) d->animationDidStopFinished(*self, finished);
    };
    layer->layer().addAnimationForKey(std::move(grow), kAnimationKey);
    // The platform tells of the start once the animation is under way, not from inside the layout.
    base::RunLoop::main().post([weak = std::weak_ptr<ui::View>(weak_from_this())] {
      auto self = std::static_pointer_cast<ProgressBarView>(weak.lock());
      if (!self) return;
      if (auto d = self->delegate()) d->animationDidStart(*self);
    });
  }
  // Updated only after the comparison above, so values set between two passes merge into one
  // animation.
  lastProgress_ = currentProgress_;
  setNeedsDisplay();
}

void ProgressBarView::drawRect(const ui::Rect& rect) const {
  cairo_t* cr = ui::GraphicsContext::current();
  if (!cr) return;
  if (currentProgress_ != 0) {
    const ui::Rect inset = rect.insetBy(wrapperArcWidth_ + 0.5, wrapperArcWidth_ + 0.5);
    if (!inset.isNull()) {
      const double side = std::min(inset.maxX(), inset.maxY());
      const ui::Rect square(inset.midX() - side / 2, inset.midY() - side / 2, side, side);
      ui::GraphicsContext::setStrokeColor(wrapperColor_);
      auto circle = ui::BezierPath::bezierPathWithOvalInRect(square);
      circle.setLineWidth(wrapperArcWidth_);
      circle.stroke();
    }
  }
  // Reads the field because this method is const and cannot call shapeLayer(); there may be no
  // layer before the first layout pass.
  if (shapeLayer_) shapeLayer_->draw(cr);
}
