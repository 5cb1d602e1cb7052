/*
 * Builds and moves a half-circle gauge whose track and progress layers share one path, so a
 * percentage becomes a strokeEnd from 0 to 1. loadFromNib() makes the labels, then calls
 * awakeFromNib() for the layers and the dot. After that, setPercentAnimated() updates text, arc
 * and dot together, and drawRect() paints the two layers.
 */
#include "core/widgets/ProgressView.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/ui/graphics/GraphicsContext.h"

namespace {

// The red of the arc and the dot.
const ui::Color kArcColor = ui::Color::rgb255(0xBF, 0x2E, 0x2E);

}  // namespace

std::shared_ptr<ProgressView> ProgressView::loadFromNib() {
  auto gauge = std::make_shared<ProgressView>(ui::Rect(ui::Point{}, kNibSize));
  const double w = kNibSize.width;
  const double h = kNibSize.height;

  // The percentage sits inside the arch, the status under it.
  auto rate = ui::Label::create(ui::Rect(0, h - kCentreAboveBottom - 26, w, 20));
  rate->setTextAlignment(ui::TextAlignment::center);
  rate->setFont(ui::Font::boldSystemFontOfSize(16));
  rate->setTextColor(kArcColor);
  gauge->addSubview(rate);
  gauge->setRateL(std::move(rate));

  // With a height of 72 the arc's centre is at y 57: the percentage takes 31 to 51, the status 57
  // to 72.
  auto status = ui::Label::create(ui::Rect(0, h - kCentreAboveBottom, w, kCentreAboveBottom));
  status->setTextAlignment(ui::TextAlignment::center);
  status->setFont(ui::Font::systemFontOfSize(11));
  status->setTextColor(ui::Color::rgb255(170, 169, 169));
  gauge->addSubview(status);
  gauge->setStatusL(std::move(status));

  gauge->awakeFromNib();
  return gauge;
}

ProgressView::ProgressView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(std::nullopt);
}

// Takes the bounds as they are now, so the view needs its size first. A new dot stays in the top
// left corner until setPercentAnimated() places it.
void ProgressView::awakeFromNib() {
  const ui::Rect area = bounds();
  // Clockwise from -π to 0 runs from the left end over the top: at 110 by 72, from (8, 57) through
  // (55, 10) to (102, 57).
  const ArcShapeLayer::Arc arc{ui::Point{area.width() / 2, area.height() - kCentreAboveBottom}, kRadius,
                               -std::numbers::pi, 0, true};
  strokeColor_ = ui::Color::rgb255(0xAA, 0xAA, 0xAA);

  trackLayer_ = std::make_shared<ArcShapeLayer>();
  trackLayer_->setFrame(area);
  trackLayer_->setStrokeColor(strokeColor_);
  trackLayer_->setOpacity(0.25);
  trackLayer_->setLineCap(ui::LineCap::round);
  trackLayer_->setLineWidth(2);
  trackLayer_->setPath(arc);

  progressLayer_ = std::make_shared<ArcShapeLayer>();
  progressLayer_->setFrame(area);
  progressLayer_->setStrokeColor(ui::Color::redColor());
  progressLayer_->setLineCap(ui::LineCap::round);
  progressLayer_->setLineWidth(2);
  progressLayer_->setPath(arc);
  progressLayer_->setStrokeEnd(0);

  dot();
  setNeedsDisplay();
}

std::shared_ptr<ui::Label> ProgressView::dot() {
  if (!dot_) {
    dot_ = ui::Label::create(ui::Rect(0, 0, kDotSide, kDotSide));
    dot_->setBackgroundColor(kArcColor);
    dot_->layer().setCornerRadius(kDotSide / 2);
    dot_->setClipsToBounds(true);
    addSubview(dot_);
  }
  return dot_;
}

// Swaps the pointer only: adding the new label to the view and removing the old one is left to the
// caller.
void ProgressView::setDot(std::shared_ptr<ui::Label> dot) {
  dot_ = std::move(dot);
}

void ProgressView::setPercentAnimated(double percent, bool animated) {
  if (rateL_) {
    char text[64];
    // Rounded for the text only: 45.6 reads "46%" while the arc and the dot use 0.456.
    std::snprintf(text, sizeof text, "%.0lf%%", percent);
    rateL_->setText(text);
  }
  const double p = percent / 100;
  if (progressLayer_) {
    // Read before the next line overwrites it, as the animation starts from the old end.
    const double from = progressLayer_->strokeEnd();
    progressLayer_->setStrokeEnd(p);
    if (animated) {
      ui::LayerAnimation grow;
      grow.keyPath = "strokeEnd";
      grow.fromValue = from;
      grow.toValue = p;
      grow.duration = kAnimationDuration;
      progressLayer_->layer().addAnimationForKey(std::move(grow), "strokeEnd");
    }
  }
  // The dot is a view, not a layer of the transaction: it is at the arc's new end at once.
  const ui::Rect area = bounds();
  // The angle grows from the left end: 50 percent gives cos 0 and sin 1, so at 110 by 72 the dot
  // sits at (55, 10).
  dot()->setCenter(ui::Point{area.width() / 2 - kRadius * std::cos(p * std::numbers::pi),
                             area.height() - kCentreAboveBottom - kRadius * std::sin(p * std::numbers::pi)});
  setNeedsDisplay();
}

void ProgressView::drawRect(const ui::Rect&) const {
  cairo_t* cr = ui::GraphicsContext::current();
  if (trackLayer_) trackLayer_->draw(cr);
  if (progressLayer_) progressLayer_->draw(cr, kArcColor);
}
