#pragma once

#include <memory>

#include "core/widgets/ArcShapeLayer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// The half-circle subscription gauge of product and transfer rows: a faint grey track over the upper
// half circle, a red arc along it up to the share subscribed, a red dot at the arc's end, the
// percentage in rateL and a status text (the rows' own) in statusL. Rows take it from its layout file
// (loadFromNib); the gauge's geometry is fixed, when the layout is loaded, relative to the bottom centre.
class ProgressView : public ui::View {
 public:
  // The first object of the layout file "ProgressView": a gauge of kNibSize with its two labels, set up.
  static std::shared_ptr<ProgressView> loadFromNib();
  explicit ProgressView(ui::Rect frame = {});

  static constexpr ui::Size kNibSize{110, 72};
  static constexpr double kRadius = 47;
  // The arc's centre lies this far above the bottom edge.
  static constexpr double kCentreAboveBottom = 15;
  static constexpr double kDotSide = 10;
  // The arc moves to a new value over this many seconds when animated.
  static constexpr double kAnimationDuration = 10;

  // Builds the track, the arc and the dot for the view's size now; the labels come from the layout.
  void awakeFromNib();

  // Shows `percent` (0 to 100) in rateL as a whole number followed by "%", moves the arc's end to that
  // share of the half circle (over kAnimationDuration when `animated`) and puts the dot there at once.
  void setPercentAnimated(double percent, bool animated);

  ui::Color strokeColor() const { return strokeColor_; }
  const std::shared_ptr<ArcShapeLayer>& trackLayer() const { return trackLayer_; }
  const std::shared_ptr<ArcShapeLayer>& progressLayer() const { return progressLayer_; }
  // Made on first use when the set-up has not made it.
  std::shared_ptr<ui::Label> dot();
  void setDot(std::shared_ptr<ui::Label> dot);
  const std::shared_ptr<ui::Label>& rateL() const { return rateL_; }
  void setRateL(std::shared_ptr<ui::Label> label) { rateL_ = std::move(label); }
  const std::shared_ptr<ui::Label>& statusL() const { return statusL_; }
  void setStatusL(std::shared_ptr<ui::Label> label) { statusL_ = std::move(label); }

  // The track, then the arc in the gauge's red, shaped by the progress layer.
  void drawRect(const ui::Rect& rect) const override;

 private:
  ui::Color strokeColor_ = ui::Color::rgb255(0xAA, 0xAA, 0xAA);
  std::shared_ptr<ArcShapeLayer> trackLayer_;
  std::shared_ptr<ArcShapeLayer> progressLayer_;
  std::shared_ptr<ui::Label> dot_;
  std::shared_ptr<ui::Label> rateL_;
  std::shared_ptr<ui::Label> statusL_;
};
