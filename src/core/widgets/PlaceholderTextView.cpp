#include "core/widgets/PlaceholderTextView.h"

#include <algorithm>

std::shared_ptr<PlaceholderTextView> PlaceholderTextView::create(ui::Rect frame) {
  auto view = std::make_shared<PlaceholderTextView>(frame);
  view->awakeFromNib();
  return view;
}

PlaceholderTextView::PlaceholderTextView(ui::Rect frame) : ui::TextView(frame) {}

PlaceholderTextView::~PlaceholderTextView() {
  textChanged_.remove();
  if (placeholderLabel_) placeholderLabel_->removeFromSuperview();
}

void PlaceholderTextView::awakeFromNib() {
  if (textChanged_.isActive()) return;
  // Only this view's own edits: the notification's sender is the text view that changed.
  textChanged_ = base::NotificationCenter::defaultCenter().observe(
      "UITextViewTextDidChangeNotification",
      [weak = std::weak_ptr<ui::View>(weak_from_this())](const base::Notification& n) {
        if (auto self = std::dynamic_pointer_cast<PlaceholderTextView>(weak.lock())) self->DidChange(n);
      },
      static_cast<const ui::View*>(this));
  placeholderColor_ = ui::Color::lightGrayColor();
  // The label is placed once; a narrow view gets a label of no width rather than a negative one.
  placeholderLabel_ = ui::Label::create(
      ui::Rect(kLabelX, kLabelY, std::max(0.0, bounds().width() - 2 * kLabelX), kLabelHeight));
  placeholderLabel_->setFont(ui::Font::systemFontOfSize(kLabelFontSize));
  placeholderLabel_->setTextColor(placeholderColor_);
  placeholderLabel_->setText(placeholder_);
  addSubview(placeholderLabel_);
}

void PlaceholderTextView::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  if (!placeholderLabel_) return;
  if (placeholder_.empty()) {
    placeholderLabel_->setHidden(true);
  } else {
    placeholderLabel_->setText(placeholder_);
  }
}

void PlaceholderTextView::setPlaceholderColor(const ui::Color& color) {
  placeholderColor_ = color;
  if (placeholderLabel_) placeholderLabel_->setTextColor(color);
}

void PlaceholderTextView::DidChange(const base::Notification&) {
  if (placeholderLabel_) placeholderLabel_->setHidden(!text().empty() || !markedText().empty());
}

void PlaceholderTextView::shownDidChange() {
  ui::TextView::shownDidChange();
  // What the input method composes hides the hint as text does; only its start and end move the hint,
  // so text set in code still waits for its notification.
  const bool composing = !markedText().empty();
  if (composing == composing_ || !placeholderLabel_) return;
  composing_ = composing;
  placeholderLabel_->setHidden(composing || !text().empty());
}
