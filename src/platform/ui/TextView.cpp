#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

namespace ui {

namespace {
// The platform's padding of each line inside the text container.
constexpr double kLinePadding = 5;
}  // namespace

std::shared_ptr<TextView> TextView::create(Rect frame) {
  return std::make_shared<TextView>(frame);
}

TextView::TextView(Rect frame) : ScrollView(frame) {
  setBackgroundColor(Color::whiteColor());
}

std::shared_ptr<TextView> TextView::self() {
  return std::static_pointer_cast<TextView>(weak_from_this().lock());
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  textDelegate_ = d;
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(const std::string& text) {
  text_ = text;
  attributedText_.reset();
  updateContentSize();
  textDidChange();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  text_ = attributedText_ ? attributedText_->string() : std::string();
  updateContentSize();
  textDidChange();
}

void TextView::setFont(const Font& font) {
  font_ = font;
  updateContentSize();
}

void TextView::setEditable(bool e) {
  editable_ = e;
  if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& e) {
  textContainerInset_ = e;
  updateContentSize();
}

TextStyle TextView::textStyle() const {
  TextStyle style;
  style.text = attributedText_ ? *attributedText_ : AttributedString(text_);
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::wordWrapping;
  style.numberOfLines = 0;
  style.width = std::max(
      0.0, bounds().size.width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
  return style;
}

Rect TextView::textRect() const {
  TextStyle style = textStyle();
  Size s = TextMeasure::measure(style);
  return Rect(textContainerInset_.left + kLinePadding, textContainerInset_.top, style.width, s.height);
}

void TextView::updateContentSize() {
  Rect r = textRect();
  setContentSize({bounds().size.width, std::ceil(r.maxY() + textContainerInset_.bottom)});
}

void TextView::layoutSubviews() {
  updateContentSize();
}

Size TextView::sizeThatFits(Size size) const {
  TextStyle style = textStyle();
  style.width =
      std::max(0.0, size.width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
  Size s = TextMeasure::measure(style);
  if (text_.empty()) s.height = TextMeasure::lineHeight(font_);
  return {size.width, std::ceil(s.height + textContainerInset_.top + textContainerInset_.bottom)};
}

bool TextView::canBecomeFirstResponder() const {
  return editable_ && isUserInteractionEnabled() && isInWindow();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto s = self();
  if (auto d = textViewDelegate(); d && s && !d->textViewShouldBeginEditing(s)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  if (auto d = textViewDelegate(); d && s) d->textViewDidBeginEditing(s);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidBeginEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto s = self();
  if (!isForcedResign()) {
    if (auto d = textViewDelegate(); d && s && !d->textViewShouldEndEditing(s)) return false;
  }
  if (!Responder::resignFirstResponder()) return false;
  if (auto d = textViewDelegate(); d && s) d->textViewDidEndEditing(s);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidEndEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidEndEditing(*this);
  return true;
}

void TextView::touchesEndedWithEvent(const TouchSet&, const Event*) {
  becomeFirstResponder();
}

bool TextView::edit(Range range, const std::string& replacement) {
  if (!isFirstResponder()) return false;
  auto protector = self();
  std::size_t length = utf16Length(text_);
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  if (auto d = textViewDelegate();
      d && protector && !d->textViewShouldChangeTextInRangeReplacementText(protector, range, replacement))
    return false;
  text_ = utf16Replace(text_, range, replacement);
  attributedText_.reset();
  updateContentSize();
  // Typing goes at the end, and the end stays in view as the caret does.
  if (const double hidden = contentSize().height - bounds().height(); hidden > 0)
    setContentOffset({contentOffset().x, hidden});
  textDidChange();
  if (auto d = textViewDelegate(); d && protector) d->textViewDidChange(protector);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification",
                                                 static_cast<const View*>(this), protector);
  return true;
}

bool TextView::insertText(const std::string& text) {
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 1;
    n = std::min(n, text.size() - i);
    changed = edit(Range{utf16Length(text_), 0}, text.substr(i, n)) || changed;
    i += n;
  }
  return changed;
}

bool TextView::deleteBackward() {
  if (text_.empty()) return false;
  std::size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  std::size_t units = utf16Length(std::string_view(text_).substr(i));
  return edit(Range{utf16Length(text_) - units, units}, std::string());
}

bool TextView::replaceCharactersInRange(Range range, const std::string& text) {
  return edit(range, text);
}

}  // namespace ui
