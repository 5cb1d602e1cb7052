/*
 * Shows a sheet of buttons at the bottom of the screen over a dimming view and reports the choice
 * to a delegate. A button is known by its index among the titles, and changing the title, the
 * buttons or a special index rebuilds the views from those fields. Showing puts the sheet on a
 * shared list, which decides whether it counts as visible; a click tells the delegate and then
 * dismisses, which takes the sheet off the list and the screen.
 */
#include "platform/ui/controllers/ActionSheet.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"

namespace ui {

namespace {

constexpr double kTitlePadding = 14;
const Color kGroupColor = Color::colorWithWhiteAlpha(0.97, 1);
const Color kDestructiveColor = Color::rgb255(255, 59, 48);

// Holds the sheets in the order shown. The references are strong, so a sheet stays alive while it
// is up even if its creator lets go of it.
std::vector<std::shared_ptr<ActionSheet>>& shown() {
  static std::vector<std::shared_ptr<ActionSheet>> sheets;
  return sheets;
}

}  // namespace

std::shared_ptr<ActionSheet>
ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
    const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
    std::vector<std::string> otherButtonTitles) {
  auto sheet = std::make_shared<ActionSheet>();
  sheet->title_ = title;
  sheet->delegate_ = std::move(delegate);
  // Indices follow the order of adding: with a destructive button, two others and a cancel button
  // they are 0, 1 and 2, and 3. Each special index is set before its title is added, when the
  // count equals the index it will get.
  if (destructiveButtonTitle) {
    sheet->destructiveButtonIndex_ = 0;
    sheet->buttonTitles_.push_back(*destructiveButtonTitle);
  }
  for (auto& other : otherButtonTitles) sheet->buttonTitles_.push_back(other);
  if (cancelButtonTitle) {
    sheet->cancelButtonIndex_ = sheet->numberOfButtons();
    sheet->buttonTitles_.push_back(*cancelButtonTitle);
  }
  // Built here and not in the constructor, where weak_from_this is still empty and the buttons'
  // actions could not reach the sheet.
  sheet->rebuild();
  return sheet;
}

ActionSheet::ActionSheet() {
  // With no background of its own, the sheet lets the dimming show through between the main group
  // and the cancel button.
  setBackgroundColor(std::nullopt);
  group_ = View::create();
  group_->setBackgroundColor(kGroupColor);
  group_->layer().setCornerRadius(4);
  group_->setClipsToBounds(true);
  addSubview(group_);
  // Not added as a subview: when shown, the dimming view is the sheet's parent.
  dimming_ = View::create();
  dimming_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
  dimming_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
}

void ActionSheet::setTitle(const std::string& title) {
  title_ = title;
  rebuild();
}

int ActionSheet::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  rebuild();
  return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttonTitles_[static_cast<std::size_t>(index)];
}

void ActionSheet::setCancelButtonIndex(int index) {
  // An index that names no button becomes -1, which means none. Titles are never removed, so an
  // index accepted here stays valid.
  cancelButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
  rebuild();
}

void ActionSheet::setDestructiveButtonIndex(int index) {
  destructiveButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
  rebuild();
}

void ActionSheet::setMarkedButtonIndex(int index) {
  markedButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
  rebuild();
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex_ && i != destructiveButtonIndex_) return i;
  }
  return -1;
}

void ActionSheet::rebuild() {
  // Loops over a copy, because removing a view changes the list of subviews.
  for (auto& sub : std::vector<std::shared_ptr<View>>(group_->subviews())) sub->removeFromSuperview();
  if (cancelGroup_) cancelGroup_->removeFromSuperview();
  cancelGroup_.reset();
  buttons_.clear();
  titleLabel_.reset();
  markLabel_.reset();

  const bool onScreen = dimming_->superview() != nullptr;
  // Before the sheet is shown, the main screen stands in for the window's size; showInView
  // rebuilds once the real one is known.
  const Rect screen = onScreen ? dimming_->bounds() : Screen::main().bounds();
  const double width = screen.width() - 2 * kMargin;
  // The sheet owns its buttons, so a strong reference in their actions would form a cycle and keep
  // it alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  auto makeButton = [&](int index, const std::shared_ptr<View>& parent, double y) {
    auto button = Button::create(Rect(0, y, width, kButtonHeight));
    button->setTitleForState(buttonTitles_[static_cast<std::size_t>(index)], ControlState::normal);
    const bool destructive = index == destructiveButtonIndex_;
    button->setTitleColorForState(destructive ? kDestructiveColor : Color::systemBlue(),
                                  ControlState::normal);
    button->titleLabel()->setFont(index == cancelButtonIndex_ ? Font::boldSystemFontOfSize(20)
                                                              : Font::systemFontOfSize(20));
    button->setTag(index);
    if (index == markedButtonIndex_) {
      // Beside the title, not in it: the title stays the option's own text.
      markLabel_ = Label::create(Rect(width - kButtonHeight, 0, kButtonHeight, kButtonHeight));
      markLabel_->setText("✓");
      markLabel_->setFont(Font::systemFontOfSize(20));
      markLabel_->setTextColor(Color::systemBlue());
      markLabel_->setTextAlignment(TextAlignment::center);
      markLabel_->setUserInteractionEnabled(false);
      button->addSubview(markLabel_);
    }
    button->addAction(
        [weak, index](Control&) {
          if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock())) self->clickButtonAtIndex(index);
        },
        ControlEvents::touchUpInside);
    parent->addSubview(button);
    buttons_.push_back(button);
  };

  double y = 0;
  if (!title_.empty()) {
    titleLabel_ = Label::create();
    titleLabel_->setText(title_);
    titleLabel_->setFont(Font::systemFontOfSize(13));
    titleLabel_->setTextColor(Color::colorWithWhiteAlpha(0.56, 1));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(TextAlignment::center);
    // The huge height leaves the title free to take as many lines as it needs.
    Size s = titleLabel_->sizeThatFits(Size{width - 2 * kTitlePadding, 1e6});
    titleLabel_->setFrame(Rect(kTitlePadding, kTitlePadding, width - 2 * kTitlePadding, s.height));
    group_->addSubview(titleLabel_);
    // Padding above and below: a title 16 high puts the first button at 44.
    y = s.height + 2 * kTitlePadding;
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    // The cancel button gets a group of its own below, whatever its index, so buttons added after
    // it still join the main group.
    if (i == cancelButtonIndex_) continue;
    // A line separates a button from what is above it, so without a title the first button has
    // none.
    if (y > 0) {
      auto line = View::create(Rect(0, y, width, 0.5));
      line->setBackgroundColor(Color::colorWithWhiteAlpha(0.8, 1));
      line->setUserInteractionEnabled(false);
      group_->addSubview(line);
    }
    makeButton(i, group_, y);
    y += kButtonHeight;
  }
  group_->setFrame(Rect(0, 0, width, y));
  double height = y;
  if (cancelButtonIndex_ >= 0) {
    cancelGroup_ = View::create(Rect(0, y + kMargin, width, kButtonHeight));
    cancelGroup_->setBackgroundColor(kGroupColor);
    cancelGroup_->layer().setCornerRadius(4);
    cancelGroup_->setClipsToBounds(true);
    addSubview(cancelGroup_);
    makeButton(cancelButtonIndex_, cancelGroup_, 0);
    height = y + kMargin + kButtonHeight;
  }
  height += kMargin;
  // The height by now includes a margin at the bottom, so placing the sheet by it leaves that gap
  // under the last group.
  setFrame(Rect(kMargin, screen.height() - height, width, height));
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  auto self = sharedFromThisAs<ActionSheet>();
  auto& sheets = shown();
  // Showing a sheet that is already up does nothing, and the delegate is not told again.
  if (std::find(sheets.begin(), sheets.end(), self) != sheets.end()) return;
  sheets.push_back(self);
  if (auto d = delegate()) d->willPresentActionSheet(*this);
  auto window = view ? view->window() : nullptr;
  // Without a view, or with one outside any window, the application's overlay window is used.
  if (!window) window = Application::shared().overlayWindow();
  if (window) {
    dimming_->setFrame(window->bounds());
    dimming_->addSubview(self);
    window->addOverlayView(dimming_);
    // Must follow the attachment: only now does rebuild take its width and position from the
    // dimming view's bounds.
    rebuild();
  }
  if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::clickButtonAtIndex(int index) {
  if (index < 0 || index >= numberOfButtons()) return;
  // Keeps the sheet alive if the delegate drops its reference during the callback.
  auto self = sharedFromThisAs<ActionSheet>();
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndexAnimated(index, true);
}

void ActionSheet::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated) {
  auto self = sharedFromThisAs<ActionSheet>();
  auto& sheets = shown();
  // Makes a dismissal count once: if the delegate already dismissed the sheet while handling the
  // click, the call that follows the click ends here.
  if (std::find(sheets.begin(), sheets.end(), self) == sheets.end()) return;
  if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
  std::erase(sheets, self);
  detachFromScreen();
  auto didDismiss = [self, buttonIndex] {
    if (auto d = self->delegate()) d->actionSheetDidDismissWithButtonIndex(*self, buttonIndex);
  };
  if (animated) {
    // The views are already gone; only the last notice waits for the duration. The callback holds
    // the sheet strongly, so it lives until then.
    base::RunLoop::main().after(kDismissDuration, didDismiss);
  } else {
    didDismiss();
  }
}

bool ActionSheet::isVisible() const {
  auto& sheets = shown();
  return std::any_of(sheets.begin(), sheets.end(), [this](const auto& s) { return s.get() == this; });
}

// While shown, the dimming view holds the sheet as a subview and the sheet holds the dimming view.
// Taking the sheet out breaks that cycle, so it can be freed.
void ActionSheet::detachFromScreen() {
  removeFromSuperview();
  dimming_->removeFromSuperview();
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleActionSheets() {
  return shown();
}

void ActionSheet::dismissAllForReset() {
  auto sheets = std::move(shown());
  // A moved-from vector is not guaranteed to be empty, so it is cleared before the sheets come
  // down. The delegates hear nothing of this.
  shown().clear();
  for (auto& s : sheets) s->detachFromScreen();
}

bool ActionSheet::accessibilityPerformEscape() {
  // With no cancel button there is nothing for escape to press, and false reports it as not
  // handled.
  if (cancelButtonIndex_ < 0) return false;
  clickButtonAtIndex(cancelButtonIndex_);
  return true;
}

}  // namespace ui
