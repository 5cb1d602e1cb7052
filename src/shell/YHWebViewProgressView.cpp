/*
 * Records each progress change as a move on the bar's layer and works out from that record where
 * the bar stands. setProgressAnimated() adds the move, and showPresentation() places the bar, then
 * repeats through a frame timer while a move or fade runs in a window. modelCentre_ holds the
 * place where the bar rests without a move. When a final run stops, animationDidStopFinished()
 * starts the fade. replacingMove_ tells the stop callbacks that this view took the animation away
 * itself, so that they do nothing.
 */
#include "shell/YHWebViewProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"

namespace {

// A cubic timing curve from (0, 0) to (1, 1) through two control points, as the platform's animations
// take them.
struct TimingCurve {
  double x1, y1, x2, y2;

  static double bezier(double s, double p1, double p2) {
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
  }

  // The eased fraction at the time fraction `u`: the curve's y where its x equals u.
  double valueAt(double u) const {
    u = std::clamp(u, 0.0, 1.0);
    double lo = 0, hi = 1;
    // Halves the range of s until x meets u. This needs x to rise with s, which holds while x1 and
    // x2 lie between 0 and 1; sixty halvings use up the precision of a double.
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      if (bezier(mid, x1, x2) < u) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return bezier((lo + hi) / 2, y1, y2);
  }
};

// The creep: most of the way in the first 30 % of its time, then slowly on to the value.
constexpr TimingCurve kCreepFirst{0.092, 0.0, 0.618, 1.0};
constexpr TimingCurve kCreepSecond{0.0, 0.688, 0.479, 1.0};
constexpr double kCreepKeyTime = 0.3;
constexpr double kCreepShare = 0.9;
// The final run to 1.0.
constexpr TimingCurve kFinalRun{0.486, 0.056, 0.778, 0.48};
constexpr TimingCurve kEaseInEaseOut{0.42, 0.0, 0.58, 1.0};
// The bar is put in place once per display frame while it moves.
constexpr double kFrameInterval = 1.0 / 60;

// The animation running under `key`, or null when none is (or it ended and was kept).
const ui::Layer::Running* running(const ui::Layer& layer, const char* key) {
  for (const auto& r : layer.animations())
    if (r.key == key && !r.finished) return &r;
  return nullptr;
}

// How far through its time the animation is, from 0 to 1.
double timeFraction(const ui::Layer::Running& r) {
  const double elapsed = base::Clock::current().now() - r.startedAt;
  // A move without a duration counts as already at its end, which also avoids dividing by zero.
  return r.animation.duration > 0 ? std::clamp(elapsed / r.animation.duration, 0.0, 1.0) : 1.0;
}

const ui::Color kDefaultBarColor = ui::Color::rgb255(22, 126, 251);

}  // namespace

std::shared_ptr<YHWebViewProgressView> YHWebViewProgressView::create(ui::Rect frame) {
  return std::make_shared<YHWebViewProgressView>(frame);
}

YHWebViewProgressView::YHWebViewProgressView(ui::Rect frame) : View(frame) {
  configureViews();
}

void YHWebViewProgressView::configureViews() {
  isWkWebView_ = false;
  setUserInteractionEnabled(false);
  setClipsToBounds(true);
  setAutoresizingMask(ui::Autoresizing::flexibleWidth);

  progressBarView_ = ui::View::create(bounds());
  progressBarView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  ui::Color color = kDefaultBarColor;
  if (auto window = ui::Application::shared().keyWindow()) color = window->tintColor();
  progressBarView_->setBackgroundColor(color);
  addSubview(progressBarView_);

  barAnimationDuration_ = 0.5;
  fadeAnimationDuration_ = 0.27;
  // Needs the bar view created above. In the constructor weak_from_this() is still empty, but with
  // nothing running showPresentation() returns before it would schedule a timer.
  setProgress(0);
}

ui::Color YHWebViewProgressView::progressBarColor() const {
  return progressBarView_->backgroundColor().value_or(ui::Color::clearColor());
}

void YHWebViewProgressView::setProgressBarColor(const ui::Color& color) {
  progressBarView_->setBackgroundColor(color);
}

ui::Point YHWebViewProgressView::centreFor(float progress) const {
  const double width = bounds().width();
  // At a width of 320, the value 0 gives the centre -160 and a right edge at 0, 0.5 gives 0 and
  // 160, and 1 gives 160 and 320.
  return {progress * width - width / 2, progressBarView_->bounds().height() / 2};
}

ui::Point YHWebViewProgressView::presentationPosition() const {
  const ui::Point model = modelCentre_;
  if (const auto* moving = running(progressBarView_->layer(), kPositionAnimationKey)) {
    const ui::LayerAnimation& move = moving->animation;
    const double u = timeFraction(*moving);
    // Three values mark a creep, while a final run has fromValue and toValue instead.
    if (move.values.size() == 3) {
      if (u <= kCreepKeyTime) {
        // Each part of the creep has its own curve, so time is rescaled to run from 0 to 1 within
        // it: u = 0.15 is halfway through the first part and u = 0.65 halfway through the second.
        const double eased = kCreepFirst.valueAt(u / kCreepKeyTime);
        return {move.values[0] + (move.values[1] - move.values[0]) * eased, model.y};
      }
      const double eased = kCreepSecond.valueAt((u - kCreepKeyTime) / (1 - kCreepKeyTime));
      return {move.values[1] + (move.values[2] - move.values[1]) * eased, model.y};
    }
    if (move.fromValue && move.toValue) {
      return {*move.fromValue + (*move.toValue - *move.fromValue) * kFinalRun.valueAt(u), model.y};
    }
  }
  return model;
}

double YHWebViewProgressView::shownProgress() const {
  const double width = bounds().width();
  if (width <= 0) return 0;
  return progressBarView_->frame().maxX() / width;
}

bool YHWebViewProgressView::isAnimating() const {
  const ui::Layer& layer = progressBarView_->layer();
  return running(layer, kPositionAnimationKey) || running(layer, kOpacityAnimationKey);
}

void YHWebViewProgressView::showPresentation() {
  // Out of a window nothing is drawn: the bar rests where the layer's model puts it.
  const bool shown = window() != nullptr;
  progressBarView_->setCenter(shown ? presentationPosition() : modelCentre_);
  if (fading_) {
    const auto* fade = running(progressBarView_->layer(), kOpacityAnimationKey);
    if (!fade) fading_ = false;
    double alpha = 0;
    if (shown && fade) {
      const double from = fade->animation.fromValue.value_or(1);
      const double to = fade->animation.toValue.value_or(0);
      alpha = from + (to - from) * kEaseInEaseOut.valueAt(timeFraction(*fade));
    }
    progressBarView_->setAlpha(alpha);
  }
  if (!shown || !isAnimating()) {
    frames_.invalidate();
    return;
  }
  if (frames_.isValid()) return;
  // The timer belongs to this view, so a strong reference in its callback would keep the view
  // alive.
  std::weak_ptr<ui::View> weak = weak_from_this();
  frames_ = base::RunLoop::main().schedule(kFrameInterval, true, [weak] {
    if (auto self = std::static_pointer_cast<YHWebViewProgressView>(weak.lock())) self->showPresentation();
  });
}

std::function<void(bool)> YHWebViewProgressView::restOnStop() {
  // The bar lands exactly where the animation leaves it, not one display frame short of it.
  std::weak_ptr<ui::View> weak = weak_from_this();
  return [weak](bool) {
    auto self = std::static_pointer_cast<YHWebViewProgressView>(weak.lock());
    if (self && !self->replacingMove_) self->showPresentation();
  };
}

void YHWebViewProgressView::didMoveToWindow() {
  ui::View::didMoveToWindow();
  showPresentation();
}

void YHWebViewProgressView::removeFade() {
  fading_ = false;
  // Removing the fade stops it, and its callback must not place the bar while the caller is still
  // setting up the new value.
  replacingMove_ = true;
  progressBarView_->layer().removeAnimationForKey(kOpacityAnimationKey);
  replacingMove_ = false;
}

ui::Point YHWebViewProgressView::startPointFor(float old, float threshold) {
  ui::Point start = centreFor(old);
  const ui::LayerAnimation* running = progressBarView_->layer().animationForKey(kPositionAnimationKey);
  // A bar well under way carries on from where it shows. At or below the threshold, as after a
  // reset to 0, it starts from the centre for the old value instead.
  if (old > threshold && running) {
    // Read before the removal below, as the position is worked out from the recorded move.
    start = presentationPosition();
    modelCentre_ = start;
    replacingMove_ = true;
    progressBarView_->layer().removeAnimationForKey(kPositionAnimationKey);
    replacingMove_ = false;
  }
  return start;
}

void YHWebViewProgressView::addMove(ui::LayerAnimation move, ui::Point target) {
  // The move replaced here ends unfinished; when it was a final run that is no reason to fade out.
  replacingMove_ = true;
  progressBarView_->layer().addAnimationForKey(std::move(move), kPositionAnimationKey);
  replacingMove_ = false;
  modelCentre_ = target;
}

void YHWebViewProgressView::setProgressAnimated(float progress, bool animated) {
  const float old = progress_;
  // A drop in value is not animated: no move is recorded and the alpha change takes no time.
  const bool animate = animated && old <= progress;
  const ui::Point target = centreFor(progress);
  auto bar = progressBarView_;

  // A new value shows the bar again, a fade still running or not.
  removeFade();
  if (progress > 0) {
    ui::View::animate(animate ? fadeAnimationDuration_ : 0.0, [bar] { bar->setAlpha(1.0); });
    if (!animate) {
      modelCentre_ = target;
    } else if (progress < 1) {
      const ui::Point start = startPointFor(old, 0.01f);
      ui::LayerAnimation creep;
      creep.keyPath = "position.x";
      // From 0 to 0.7 at a width of 320, the centre goes from -160 to 64 and passes 41.6 after 30
      // % of the time.
      creep.values = {start.x, start.x + (target.x - start.x) * kCreepShare, target.x};
      creep.keyTimes = {0, kCreepKeyTime, 1};
      // Going from 0 to 0.7 takes 0.7 * 18 = 12.6 seconds, so a load that ends sooner overtakes
      // the creep.
      creep.duration = (static_cast<double>(progress) - old) * kCreepSecondsPerUnit;
      creep.didStop = restOnStop();
      addMove(std::move(creep), target);
    } else {
      const ui::Point start = startPointFor(old, 0.05f);
      ui::LayerAnimation run;
      run.keyPath = "position.x";
      run.fromValue = start.x;
      run.toValue = target.x;
      run.duration = barAnimationDuration_;
      // The layer keeps this callback and the view owns the layer through the bar, so a strong
      // reference would form a cycle.
      std::weak_ptr<ui::View> weak = weak_from_this();
      run.didStop = [weak](bool finished) {
        auto self = std::static_pointer_cast<YHWebViewProgressView>(weak.lock());
        if (self && !self->replacingMove_) self->animationDidStopFinished(finished);
      };
      addMove(std::move(run), target);
    }
  } else {
    modelCentre_ = target;
    ui::View::animate(animate ? fadeAnimationDuration_ : 0.0, [bar] { bar->setAlpha(1.0); });
  }
  progress_ = progress;
  showPresentation();
}

void YHWebViewProgressView::animationDidStopFinished(bool finished) {
  (void)finished;
  // The next move then starts at the left edge, since an old value of 0 is under both thresholds.
  // modelCentre_ is left alone, so the bar fades where it rests.
  progress_ = 0;
  ui::LayerAnimation fade;
  fade.keyPath = "opacity";
  fade.fromValue = 1.0;
  fade.toValue = 0.0;
  fade.duration = fadeAnimationDuration_;
  fade.didStop = restOnStop();
  progressBarView_->layer().addAnimationForKey(std::move(fade), kOpacityAnimationKey);
  // This is the resting alpha; while the fade runs in a window, showPresentation() puts the fading
  // value over it.
  progressBarView_->setAlpha(0);
  fading_ = true;
  showPresentation();
}
