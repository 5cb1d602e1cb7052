/*
 * Holds a spinner's style, running flag and optional colour, and hands the view itself to the
 * ContentPainter to be drawn. The painter gets a const reference, so it works from the getters,
 * and setters that change the look mark the view damaged.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { whiteLarge, white, gray };

// The spinner. Stopped, it hides itself unless told not to.
class ActivityIndicatorView : public View {
 public:
  static std::shared_ptr<ActivityIndicatorView> create(
      ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::white);
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::white);

  ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  Color color() const;
  void setColor(std::optional<Color> c) {
    color_ = c;
    markDamaged();
  }

  Size sizeThatFits(Size size) const override;
  void paintContent(ContentPainter& painter) const override { painter.paintActivityIndicator(*this); }

 private:
  ActivityIndicatorViewStyle style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  // Empty means the style's default: grey for gray, white for the other two. Passing an empty
  // value to setColor returns to that default.
  std::optional<Color> color_;
};

}  // namespace ui
