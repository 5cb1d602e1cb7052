#pragma once

#include <memory>

#include "core/widgets/ArcShapeLayer.h"
#include "platform/ui/views/View.h"

class ProgressBarView;

// Hears the ring's stroke animations begin and end (ended early when a newer one replaces it).
class ProgressBarViewDelegate {
 public:
  virtual ~ProgressBarViewDelegate() = default;
  virtual void animationDidStart(ProgressBarView& ring) { (void)ring; }
  virtual void animationDidStopFinished(ProgressBarView& ring, bool finished) {
    (void)ring;
    (void)finished;
  }
};

// A full progress ring: an arc from the top, clockwise, over the share currentProgress of the circle,
// over a thin background circle. Each layout pass draws the arc for the current value and, when the
// value changed since the last pass, animates the arc from the old length to the new one.
class ProgressBarView : public ui::View {
 public:
  static std::shared_ptr<ProgressBarView> create(ui::Rect frame = {});
  explicit ProgressBarView(ui::Rect frame = {});

  // Key of the stroke animation on the arc's layer.
  static constexpr const char* kAnimationKey = "processAnimation";

  std::shared_ptr<ProgressBarViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ProgressBarViewDelegate> d) { delegate_ = std::move(d); }
  // Each setter of what the ring shows asks for its repaint, and for a layout pass where the arc's layer
  // takes the value there.
  ui::Color progressBarColor() const { return progressBarColor_; }
  void setProgressBarColor(const ui::Color& c);
  ui::Color wrapperColor() const { return wrapperColor_; }
  void setWrapperColor(const ui::Color& c);
  double progressBarShadowOpacity() const { return progressBarShadowOpacity_; }
  void setProgressBarShadowOpacity(double o);
  // Taken as the arc's line width when the arc's layer is made (the first layout pass); the arc's
  // radius follows it at every pass.
  double progressBarArcWidth() const { return progressBarArcWidth_; }
  void setProgressBarArcWidth(double w);
  double wrapperArcWidth() const { return wrapperArcWidth_; }
  void setWrapperArcWidth(double w);
  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }
  // 0 to 1; drawn at the next layout pass.
  double currentProgress() const { return currentProgress_; }
  void setCurrentProgress(double p);
  double lastProgress() const { return lastProgress_; }
  void setLastProgress(double p);

  // The layer that draws the arc, made on first use; each fetch gives it the current arc colour and
  // shadow opacity.
  std::shared_ptr<ArcShapeLayer> shapeLayer();
  void setShapeLayer(std::shared_ptr<ArcShapeLayer> layer) { shapeLayer_ = std::move(layer); }

  // While running: shows `value`, kept within 0 and 1, from the next layout pass. While paused: only
  // resumes, and the value is dropped.
  void run(double value);
  void pause();
  // Back to 0 without asking for a layout pass.
  void reset();

  // The arc for currentProgress: from the top clockwise, inside the bounds; none at 0.
  std::optional<ArcShapeLayer::Arc> ringPath() const;

  void layoutSubviews() override;
  // The background circle (only while there is progress), then the arc.
  void drawRect(const ui::Rect& rect) const override;

 private:
  void initProcessBar();
  void refreshShapeLayer();
  void changed();

  std::weak_ptr<ProgressBarViewDelegate> delegate_;
  ui::Color progressBarColor_;
  ui::Color wrapperColor_;
  double progressBarShadowOpacity_ = 0;
  double progressBarArcWidth_ = 0;
  double wrapperArcWidth_ = 0;
  double duration_ = 0;
  double currentProgress_ = 0;
  double lastProgress_ = 0;
  std::shared_ptr<ArcShapeLayer> shapeLayer_;
};
