/*
 * Lays out an alert from its title, message and button titles, and runs one queue, shared by all
 * alerts, whose front is the alert on screen. Changes to the content go through rebuild(), which
 * replaces the labels and buttons. show() adds to the queue; a tap runs clickButtonAtIndex and
 * then the dismissal, which takes the alert off the queue, presents the next one and reports the
 * end to the delegate. The queue has no lock, so all calls must come from one thread.
 */
#include "platform/ui/controllers/AlertView.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"

namespace ui {

namespace {

constexpr double kTextInset = 16;
constexpr double kTextPadding = 19;
constexpr double kTitleMessageGap = 4;
// The alert keeps this far from the top and bottom of the screen.
constexpr double kScreenMargin = 20;

// These owning pointers are what keeps a shown alert alive; erasing an entry may free the alert
// unless the caller holds it too.
std::vector<std::shared_ptr<AlertView>>& queue() {
  static std::vector<std::shared_ptr<AlertView>> alerts;
  return alerts;
}

}  // namespace

std::shared_ptr<AlertView> AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
    const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles) {
  auto alert = std::make_shared<AlertView>();
  alert->title_ = title;
  alert->message_ = message;
  alert->delegate_ = std::move(delegate);
  if (cancelButtonTitle) {
    alert->buttonTitles_.push_back(*cancelButtonTitle);
    alert->cancelButtonIndex_ = 0;
  }
  for (auto& other : otherButtonTitles) alert->buttonTitles_.push_back(other);
  // Cannot move into the constructor: weak_from_this() is empty until a shared pointer owns the
  // alert, and the buttons' taps would then reach nothing.
  alert->rebuild();
  return alert;
}

AlertView::AlertView() : View(Rect(0, 0, kWidth, 0)) {
  setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
  layer().setCornerRadius(7);
  setClipsToBounds(true);
  dimming_ = View::create();
  dimming_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
  dimming_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
}

void AlertView::setTitle(const std::string& title) {
  title_ = title;
  rebuild();
}

void AlertView::setMessage(const std::string& message) {
  message_ = message;
  rebuild();
}

int AlertView::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  rebuild();
  return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttonTitles_[static_cast<std::size_t>(index)];
}

void AlertView::setCancelButtonIndex(int index) {
  // An index outside the buttons means no cancel button, so add the button before naming it.
  // Indices stay as they are; only the place and the font change.
  cancelButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
  rebuild();
}

int AlertView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex_) return i;
  }
  return -1;
}

// Makes new buttons each time, so colours and actions a caller put on the old ones are lost.
// Afterwards buttons_ is in layout order, which can differ from index order; the tag gives the
// index.
void AlertView::rebuild() {
  if (titleLabel_) titleLabel_->removeFromSuperview();
  if (messageLabel_) messageLabel_->removeFromSuperview();
  for (auto& b : buttons_) b->removeFromSuperview();
  for (auto& s : separators_) s->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  titleLabel_.reset();
  messageLabel_.reset();

  const double inner = kWidth - 2 * kTextInset;
  const int n = numberOfButtons();
  // Needed before the buttons exist, to know what height is left for text. Two buttons share one
  // row (44); three take 132.
  const double buttonsHeight = n == 2 ? kButtonHeight : n * kButtonHeight;
  double y = 0;
  auto addText = [&](const std::string& text, const Font& font, double maxHeight) {
    auto label = Label::create();
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::center);
    Size s = label->sizeThatFits(Size{inner, 1e6});
    if (s.height > maxHeight) {
      // Too long for the screen: cut with "…" to the lines that fit, so the buttons stay reachable.
      label->setNumberOfLines(1);
      // The height of a single line gives the number that fit: 100 points at 21 a line makes 4.
      // The outer max keeps one line even when the room is zero or negative, since a count of 0
      // lifts the limit, as in the first measurement.
      const double lineHeight = label->sizeThatFits(Size{inner, 1e6}).height;
      label->setNumberOfLines(std::max(1, static_cast<int>(maxHeight / std::max(lineHeight, 1.0))));
      label->setLineBreakMode(LineBreakMode::truncatingTail);
      s = label->sizeThatFits(Size{inner, 1e6});
    }
    label->setFrame(Rect(kTextInset, y, inner, s.height));
    addSubview(label);
    y += s.height;
    return label;
  };
  const double room = Screen::main().bounds().height() - 2 * kScreenMargin - buttonsHeight - 2 * kTextPadding;
  if (!title_.empty() || !message_.empty()) y = kTextPadding;
  // The title may take at most half the room, so that a long one leaves space for the message.
  if (!title_.empty()) titleLabel_ = addText(title_, Font::boldSystemFontOfSize(17), room / 2);
  if (!title_.empty() && !message_.empty()) y += kTitleMessageGap;
  if (!message_.empty()) {
    // y already counts the top padding that room has left out, so it is added back. With room 446
    // and a title 21 high, y is 44 and the message may take 417.
    messageLabel_ = addText(message_, Font::systemFontOfSize(13), room - y + kTextPadding - kTitleMessageGap);
  }
  if (!title_.empty() || !message_.empty()) y += kTextPadding;

  // Weak, because the alert holds its buttons; a strong pointer in their actions would form a
  // cycle and the alert would never be freed.
  std::weak_ptr<View> weak = weak_from_this();
  auto makeButton = [&](int index, Rect frame) {
    auto button = Button::create(frame);
    button->setTitleForState(buttonTitles_[static_cast<std::size_t>(index)], ControlState::normal);
    button->setTitleColorForState(Color::systemBlue(), ControlState::normal);
    button->titleLabel()->setFont(index == cancelButtonIndex_ ? Font::boldSystemFontOfSize(17)
                                                              : Font::systemFontOfSize(17));
    button->setTag(index);
    button->addAction(
        [weak, index](Control&) {
          if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) self->clickButtonAtIndex(index);
        },
        ControlEvents::touchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  };
  auto addSeparator = [&](Rect frame) {
    auto line = View::create(frame);
    line->setBackgroundColor(Color::colorWithWhiteAlpha(0.8, 1));
    // The line between two side by side buttons lies over the right one and must let taps through.
    line->setUserInteractionEnabled(false);
    addSubview(line);
    separators_.push_back(line);
  };

  if (n == 2) {
    // Side by side, the cancel button on the left.
    int left = cancelButtonIndex_ == 1 ? 1 : 0;
    // Cancel index 1 gives the order 1, 0; cancel index 0 or none gives 0, 1.
    int right = 1 - left;
    addSeparator(Rect(0, y, kWidth, 0.5));
    makeButton(left, Rect(0, y, kWidth / 2, kButtonHeight));
    makeButton(right, Rect(kWidth / 2, y, kWidth / 2, kButtonHeight));
    addSeparator(Rect(kWidth / 2, y, 0.5, kButtonHeight));
    y += kButtonHeight;
  } else if (n > 0) {
    // Stacked, the cancel button at the bottom.
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
      if (i != cancelButtonIndex_) order.push_back(i);
    }
    // Three buttons with cancel at 0 are stacked 1, 2, 0.
    if (cancelButtonIndex_ >= 0) order.push_back(cancelButtonIndex_);
    for (int index : order) {
      addSeparator(Rect(0, y, kWidth, 0.5));
      makeButton(index, Rect(0, y, kWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  setFrame(Rect(0, 0, kWidth, y));
  // setFrame has just moved the alert to the origin, so one already on screen is centred again;
  // otherwise attachToScreen does it.
  if (dimming_->superview()) setCenter(dimming_->bounds().center());
}

void AlertView::attachToScreen() {
  // Not the key window: an overlay window over it (a calculator's) would cover the alert and take the
  // taps meant for its buttons.
  auto window = Window::alertWindow();
  // Sized before the alert is centred, as the centre is taken from these bounds.
  dimming_->setFrame(window->bounds());
  dimming_->addSubview(shared_from_this());
  setAutoresizingMask(Autoresizing::flexibleLeftMargin | Autoresizing::flexibleRightMargin |
                      Autoresizing::flexibleTopMargin | Autoresizing::flexibleBottomMargin);
  setCenter(dimming_->bounds().center());
  window->addOverlayView(dimming_);
}

// Also runs for an alert dismissed while still waiting, which was never attached, so a window
// cannot be assumed.
void AlertView::detachFromScreen() {
  removeFromSuperview();
  if (auto window = dimming_->window()) {
    window->removeOverlayView(dimming_);
  } else {
    dimming_->removeFromSuperview();
  }
}

void AlertView::presentNow() {
  // Keeps the alert alive through the delegate calls, whatever they do to the queue.
  auto self = sharedFromThisAs<AlertView>();
  if (auto d = delegate()) d->willPresentAlertView(*this);
  attachToScreen();
  if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::show() {
  auto self = sharedFromThisAs<AlertView>();
  auto& alerts = queue();
  if (std::find(alerts.begin(), alerts.end(), self) != alerts.end()) return;
  alerts.push_back(self);
  // A size of 1 means nothing is ahead. Otherwise the alert waits until a dismissal brings it to
  // the front.
  if (alerts.size() == 1) presentNow();
}

void AlertView::clickButtonAtIndex(int index) {
  if (index < 0 || index >= numberOfButtons()) return;
  auto self = sharedFromThisAs<AlertView>();
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
  // If the delegate has already dismissed the alert during the click, this finds it gone from the
  // queue and does nothing.
  dismissWithClickedButtonIndexAnimated(index, true);
}

void AlertView::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated) {
  auto self = sharedFromThisAs<AlertView>();
  auto& alerts = queue();
  auto it = std::find(alerts.begin(), alerts.end(), self);
  if (it == alerts.end()) return;
  // The delegate may also show another alert here, and the growing vector would invalidate the
  // iterator, hence the second search.
  if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
  // The delegate may have dismissed it meanwhile.
  it = std::find(alerts.begin(), alerts.end(), self);
  if (it == alerts.end()) return;
  // Read before the erase, which invalidates the iterator. With A, B, C queued, dismissing B
  // presents nothing, while dismissing A presents B.
  const bool wasOnScreen = it == alerts.begin();
  alerts.erase(it);
  detachFromScreen();
  if (wasOnScreen && !alerts.empty()) alerts.front()->presentNow();
  // Holds the alert, since the queue has let go of it and the call may come later. The views are
  // gone at once either way; animated only delays this report, which comes after the next alert is
  // presented.
  auto didDismiss = [self, buttonIndex] {
    if (auto d = self->delegate()) d->alertViewDidDismissWithButtonIndex(*self, buttonIndex);
  };
  if (animated) {
    base::RunLoop::main().after(kDismissDuration, didDismiss);
  } else {
    didDismiss();
  }
}

bool AlertView::isVisible() const {
  auto& alerts = queue();
  return !alerts.empty() && alerts.front().get() == this;
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
  // Returns a copy, so a caller can dismiss alerts while looping over it.
  return queue();
}

std::shared_ptr<AlertView> AlertView::currentAlert() {
  auto& alerts = queue();
  return alerts.empty() ? nullptr : alerts.front();
}

void AlertView::dismissAllForReset() {
  // The queue is emptied before any alert is detached, and the local copy keeps them alive
  // meanwhile. Dismissing them one by one would present each next alert in turn.
  auto alerts = std::move(queue());
  queue().clear();
  for (auto& a : alerts) a->detachFromScreen();
}

bool AlertView::accessibilityPerformEscape() {
  // A notice of one button is answered by it; otherwise only a cancel button may close the alert.
  const int index = cancelButtonIndex_ >= 0 ? cancelButtonIndex_ : (numberOfButtons() == 1 ? 0 : -1);
  // With several buttons and no cancel button the key is left unhandled and the alert stays.
  if (index < 0) return false;
  clickButtonAtIndex(index);
  return true;
}

}  // namespace ui
