#pragma once

#include <functional>
#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/views/View.h"
#include "shell/YHWebViewProgressViewProtocol.h"

// A thin bar along the top of a web page that shows the load progress. The bar view keeps the full width
// of this clipping view and slides in from the left: a value x puts its right edge at x times the width.
// It creeps slowly towards each new value, runs to the end quickly at 1.0 and then fades out.
//
// Each move is recorded on the bar's layer under "positionAnimation" (key path "position.x": the bar only
// moves sideways) and the fade under "opacityAnimation". In a window the bar view is put where the move
// shows it at each display frame, and its alpha follows the fade, so the bar creeps on screen rather than
// standing at its value; out of a window it rests where the move ends.
class YHWebViewProgressView : public ui::View, public YHWebViewProgressViewProtocol {
 public:
  static constexpr const char* kPositionAnimationKey = "positionAnimation";
  static constexpr const char* kOpacityAnimationKey = "opacityAnimation";
  // Seconds of creeping per unit of progress.
  static constexpr double kCreepSecondsPerUnit = 1.8 * 10;

  static std::shared_ptr<YHWebViewProgressView> create(ui::Rect frame = {});
  static std::shared_ptr<YHWebViewProgressView> initWithFrame(ui::Rect frame) { return create(frame); }
  explicit YHWebViewProgressView(ui::Rect frame = {});

  float progress() const { return progress_; }
  // Without animation.
  void setProgress(float progress) { setProgressAnimated(progress, false); }
  void setProgressAnimated(float progress, bool animated) override;

  // Always exactly as wide and high as this view.
  const std::shared_ptr<ui::View>& progressBarView() const { return progressBarView_; }
  double barAnimationDuration() const { return barAnimationDuration_; }
  void setBarAnimationDuration(double seconds) { barAnimationDuration_ = seconds; }
  double fadeAnimationDuration() const { return fadeAnimationDuration_; }
  void setFadeAnimationDuration(double seconds) { fadeAnimationDuration_ = seconds; }
  ui::Color progressBarColor() const;
  void setProgressBarColor(const ui::Color& color);
  // Always false: the stand-in has no web view that publishes its own estimated progress.
  bool isWkWebView() const { return isWkWebView_; }

  // The bar's centre as it shows now, between the key frames of a running move.
  ui::Point presentationPosition() const;
  // The value the bar view stands at: where its right edge is, as a fraction of the width.
  double shownProgress() const;

  void didMoveToWindow() override;

  // The end of the final run to 1.0: the bar fades out and the shown value goes back to 0.
  void animationDidStopFinished(bool finished);

 private:
  void configureViews();
  // The bar's centre for a value.
  ui::Point centreFor(float progress) const;
  // Where a new move starts: the centre for the old value, or where a move still running shows the bar
  // now (that move then ends there).
  ui::Point startPointFor(float old, float threshold);
  // Records a move on the bar's layer and puts the bar at its end.
  void addMove(ui::LayerAnimation move, ui::Point target);
  void removeFade();
  // What a move or fade calls when it stops: the bar is put where it rests.
  std::function<void(bool)> restOnStop();
  bool isAnimating() const;
  // Puts the bar view where the running move and fade show it now (in a window), and keeps doing so at
  // each display frame while one runs.
  void showPresentation();

  float progress_ = 0;
  std::shared_ptr<ui::View> progressBarView_;
  double barAnimationDuration_ = 0.5;
  double fadeAnimationDuration_ = 0.27;
  bool isWkWebView_ = false;
  // Set while this view removes or replaces its own move or fade, whose end then is not the end of a final
  // run, nor where the bar rests.
  bool replacingMove_ = false;
  // Where the layer's position is set: the end of the running move, where the bar rests after it.
  ui::Point modelCentre_;
  // The bar is fading out; once the fade ends it rests hidden.
  bool fading_ = false;
  base::Timer frames_;
};
