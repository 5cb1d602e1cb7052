/*
 * Adds a placeholder label to a text view and hides it while there is text. create must be used,
 * since setUp subscribes to text changes through a weak pointer that is not available during
 * construction. Each change then leads to textDidChange, while changes to the font or the
 * placeholder ask for a new layout, which measures the label again.
 */
#include "core/widgets/HMTextView.h"

#include <algorithm>

#include "platform/ui/text/TextMeasure.h"

std::shared_ptr<HMTextView> HMTextView::create(ui::Rect frame) {
  auto view = std::make_shared<HMTextView>(frame);
  view->setUp();
  return view;
}

HMTextView::HMTextView(ui::Rect frame) : ui::TextView(frame) {
  setBackgroundColor(ui::Color::clearColor());
  auto label = ui::Label::create();
  label->setNumberOfLines(0);
  label->setBackgroundColor(ui::Color::clearColor());
  label->setTextColor(placehoderColor_);
  addSubview(label);
  placehoderLabel_ = label;
  // Comes after the label is stored, because setFont passes the font on to it.
  setFont(ui::Font::systemFontOfSize(14));
}

HMTextView::~HMTextView() {
  // Ends the subscription along with the view.
  textChanged_.remove();
}

void HMTextView::setUp() {
  // Only this view's own edits: the notification's sender is the text view that changed.
  textChanged_ = base::NotificationCenter::defaultCenter().observe(
      "UITextViewTextDidChangeNotification",
      [weak = std::weak_ptr<ui::View>(weak_from_this())](const base::Notification&) {
        // The weak pointer keeps the subscription from holding the view alive.
        if (auto self = std::dynamic_pointer_cast<HMTextView>(weak.lock())) self->textDidChange();
      },
      static_cast<const ui::View*>(this));
}

void HMTextView::setPlacehoder(const std::string& placehoder) {
  placehoder_ = placehoder;
  if (auto label = placehoderLabel()) label->setText(placehoder_);
  setNeedsLayout();
}

void HMTextView::setPlacehoderColor(const ui::Color& color) {
  placehoderColor_ = color;
  if (auto label = placehoderLabel()) label->setTextColor(color);
}

void HMTextView::setFont(const ui::Font& font) {
  ui::TextView::setFont(font);
  if (auto label = placehoderLabel()) label->setFont(font);
  setNeedsLayout();
}

void HMTextView::textDidChange() {
  // Marked text is input still being composed, so the label makes way before anything is
  // committed.
  if (auto label = placehoderLabel()) label->setHidden(!text().empty() || !markedText().empty());
}

void HMTextView::shownDidChange() {
  ui::TextView::shownDidChange();
  textDidChange();
}

void HMTextView::layoutSubviews() {
  ui::TextView::layoutSubviews();
  auto label = placehoderLabel();
  if (!label) return;
  const double width = std::max(0.0, bounds().width() - 2 * kLabelX);
  ui::TextStyle style;
  style.text = ui::AttributedString(placehoder_);
  style.font = label->font();
  style.lineBreakMode = ui::LineBreakMode::wordWrapping;
  style.numberOfLines = 0;
  style.width = width;
  // The height is measured at the label's own width, so a long placeholder wraps and gets the
  // lines it needs.
  const double height = placehoder_.empty() ? 0 : ui::TextMeasure::measure(style).height;
  label->setFrame(ui::Rect(kLabelX, kLabelY, width, height));
}
