/*
 * Sizes, shows and hides a spinner according to its style and whether it is animating. Starting
 * and stopping flip a flag and, while hidesWhenStopped_ is set, the hidden state with it.
 */
#include "platform/ui/views/ActivityIndicatorView.h"

namespace ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorViewStyle style) {
  return std::make_shared<ActivityIndicatorView>(style);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
  setOpaque(false);
  setUserInteractionEnabled(false);
  Size s = sizeThatFits({});
  setFrame(Rect(0, 0, s.width, s.height));
  setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  // setFrame moves the origin to (0, 0), so the centre is read first and put back last: a 20-point
  // spinner centred at x = 50 turned whiteLarge then spans 31.5 to 68.5.
  Size s = sizeThatFits({});
  Point c = center();
  setFrame(Rect(0, 0, s.width, s.height));
  setCenter(c);
  markDamaged();
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  if (hidesWhenStopped_) setHidden(false);
  markDamaged();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  markDamaged();
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  // A running spinner stays visible; the new flag then takes effect at the next stopAnimating.
  if (!animating_) setHidden(h);
  markDamaged();
}

Color ActivityIndicatorView::color() const {
  if (color_) return *color_;
  return style_ == ActivityIndicatorViewStyle::gray ? Color::grayColor() : Color::whiteColor();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
  return style_ == ActivityIndicatorViewStyle::whiteLarge ? Size{37, 37} : Size{20, 20};
}

}  // namespace ui
