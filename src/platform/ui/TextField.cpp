#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

namespace ui {

namespace {

// Inside margin of the text for each border style.
double textInset(TextBorderStyle s) {
  switch (s) {
    case TextBorderStyle::roundedRect:
      return 7;
    case TextBorderStyle::line:
    case TextBorderStyle::bezel:
      return 2;
    default:
      return 0;
  }
}

constexpr double kClearButtonSize = 19;

// Code points of UTF-8 text, with their byte lengths.
template <class F>
void forEachCodePoint(const std::string& s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8CharacterLength(s, i);
    f(utf8CodePointAt(s, i), i, n);
    i += n;
  }
}

// The longest start of `text` of at most `units` UTF-16 units, cut between characters.
std::string_view startWithin(std::string_view text, std::size_t units) {
  std::size_t end = utf16ToByteOffset(text, units);
  // A character of two units may have stepped over the bound.
  if (utf16Length(text.substr(0, end)) > units) end = utf16ToByteOffset(text, units - 1);
  return text.substr(0, end);
}

// The longest end of `text` of at most `units` UTF-16 units, cut between characters.
std::string_view endWithin(std::string_view text, std::size_t units) {
  const std::size_t length = utf16Length(text);
  if (length <= units) return text;
  std::size_t start = utf16ToByteOffset(text, length - units);
  // A character of two units may straddle the cut: it is left out whole.
  if (utf16Length(text.substr(start)) > units) start = utf16ToByteOffset(text, length - units + 1);
  return text.substr(start);
}

// No glyph of the fonts in use is narrower than this share of its size (a thin space is about a fifth).
constexpr double kNarrowestAdvance = 0.1;

}  // namespace

std::shared_ptr<TextField> TextField::create(Rect frame) {
  return std::make_shared<TextField>(frame);
}

TextField::TextField(Rect frame) : Control(frame) {
  setOpaque(false);
  setContentVerticalAlignment(ContentVerticalAlignment::center);
}

std::shared_ptr<TextField> TextField::self() {
  return std::static_pointer_cast<TextField>(weak_from_this().lock());
}

void TextField::setText(const std::string& text) {
  text_ = std::string(startWithin(text, kMaximumLength));
  setNeedsLayout();
}

void TextField::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  if (attributedPlaceholder_) attributedPlaceholder_ = AttributedString(p);
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
  attributedPlaceholder_ = std::move(p);
  placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

void TextField::setClearButtonMode(TextFieldViewMode m) {
  clearButtonMode_ = m;
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_ && leftView_ != view && leftView_->superview().get() == this)
    leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
  layoutIfNeeded();
}

void TextField::setLeftViewMode(TextFieldViewMode m) {
  leftViewMode_ = m;
  setNeedsLayout();
  layoutIfNeeded();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_ && rightView_ != view && rightView_->superview().get() == this)
    rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
  layoutIfNeeded();
}

void TextField::setRightViewMode(TextFieldViewMode m) {
  rightViewMode_ = m;
  setNeedsLayout();
  layoutIfNeeded();
}

bool TextField::shows(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::always:
      return true;
    case TextFieldViewMode::whileEditing:
      return editing_;
    case TextFieldViewMode::unlessEditing:
      return !editing_;
    default:
      return false;
  }
}

bool TextField::isShowingClearButton() const {
  return !text_.empty() && shows(clearButtonMode_);
}
bool TextField::isShowingLeftView() const {
  return leftView_ && shows(leftViewMode_);
}
bool TextField::isShowingRightView() const {
  return rightView_ && shows(rightViewMode_);
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  Size s = leftView_ ? leftView_->frame().size : Size{};
  return Rect(bounds.origin.x, bounds.origin.y + (bounds.size.height - s.height) / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
  Size s = rightView_ ? rightView_->frame().size : Size{};
  return Rect(bounds.maxX() - s.width, bounds.origin.y + (bounds.size.height - s.height) / 2, s.width,
              s.height);
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
  return Rect(bounds.maxX() - kClearButtonSize - 6,
              bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2, kClearButtonSize,
              kClearButtonSize);
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  double inset = textInset(borderStyle_);
  double left = inset, right = inset;
  if (isShowingLeftView()) left = std::max(left, leftViewRectForBounds(bounds).maxX() - bounds.origin.x);
  if (isShowingRightView())
    right = std::max(right, bounds.maxX() - rightViewRectForBounds(bounds).minX());
  else if (isShowingClearButton())
    right = std::max(right, bounds.maxX() - clearButtonRectForBounds(bounds).minX());
  return Rect(bounds.origin.x + left, bounds.origin.y, std::max(0.0, bounds.size.width - left - right),
              bounds.size.height);
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

Rect TextField::currentTextRect() const {
  if (editing_) return editingRectForBounds(bounds());
  return text_.empty() ? placeholderRectForBounds(bounds()) : textRectForBounds(bounds());
}

void TextField::layoutSubviews() {
  if (leftView_) {
    leftView_->setFrame(leftViewRectForBounds(bounds()));
    leftView_->setHidden(!isShowingLeftView());
  }
  if (rightView_) {
    rightView_->setFrame(rightViewRectForBounds(bounds()));
    rightView_->setHidden(!isShowingRightView());
  }
}

Size TextField::sizeThatFits(Size) const {
  Size text = TextMeasure::sizeOfText(text_.empty() ? placeholder_ : text_, font_);
  double inset = textInset(borderStyle_);
  double height = TextMeasure::lineHeight(font_) + (borderStyle_ == TextBorderStyle::roundedRect ? 10 : 2);
  return {std::ceil(text.width + 2 * inset), std::ceil(height)};
}

std::string TextField::displayedText() const {
  if (!secure_) return text_;
  std::string out;
  forEachCodePoint(text_, [&](char32_t, std::size_t, std::size_t) { out += "\u2022"; });
  return out;
}

std::string TextField::displayedTextForWidth(double width) const {
  const double narrowest = std::max(font_.pointSize(), 1.0) * kNarrowestAdvance;
  // One character more than fit, so that a line cut by its width still ends where it would.
  const double fit = std::ceil(std::clamp(width, 0.0, 1e6) / narrowest) + 1;
  const std::string shown = displayedText();
  const auto units = static_cast<std::size_t>(fit);
  if (editing_ && TextMeasure::sizeOfText(shown, font_).width > width)
    return std::string(endWithin(shown, units));
  return std::string(startWithin(shown, units));
}

bool TextField::isShowingTextEnd() const {
  return editing_ && !text_.empty() &&
         TextMeasure::sizeOfText(displayedText(), font_).width > currentTextRect().width();
}

Rect TextField::displayedTextRect() const {
  const Rect rect = currentTextRect();
  if (!isShowingTextEnd()) return rect;
  const double width = TextMeasure::sizeOfText(displayedTextForWidth(rect.width()), font_).width;
  return Rect(rect.maxX() - width, rect.y(), width, rect.height());
}

bool TextField::canBecomeFirstResponder() const {
  return isEnabled() && isUserInteractionEnabled() && isInWindow();
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto s = self();
  if (auto d = delegate(); d && s && !d->textFieldShouldBeginEditing(s)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  if (clearsOnBeginEditing_) text_.clear();
  setNeedsLayout();
  layoutIfNeeded();
  if (auto d = delegate(); d && s) d->textFieldDidBeginEditing(s);
  sendActionsForControlEvents(ControlEvents::editingDidBegin);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidBeginEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidBeginEditing(*this);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto s = self();
  if (!isForcedResign()) {
    if (auto d = delegate(); d && s && !d->textFieldShouldEndEditing(s)) return false;
  }
  if (!Responder::resignFirstResponder()) return false;
  editing_ = false;
  setNeedsLayout();
  layoutIfNeeded();
  if (auto d = delegate(); d && s) d->textFieldDidEndEditing(s);
  sendActionsForControlEvents(ControlEvents::editingDidEnd);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidEndEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidEndEditing(*this);
  return true;
}

void TextField::touchUpInsideAt(Point point) {
  if (isShowingClearButton() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(point) &&
      editing_) {
    tapClearButton();
    return;
  }
  becomeFirstResponder();
}

void TextField::textDidChange() {
  auto s = self();
  setNeedsLayout();
  layoutIfNeeded();
  sendActionsForControlEvents(ControlEvents::editingChanged);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification",
                                                 static_cast<const View*>(this), s);
}

bool TextField::edit(Range range, const std::string& replacement) {
  if (!isFirstResponder()) return false;
  auto protector = self();
  std::size_t length = utf16Length(text_);
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  // What goes past the field's bound is dropped; a key with no room left types nothing.
  const std::size_t room = kMaximumLength - std::min(kMaximumLength, length - range.length);
  const std::string fitting(startWithin(replacement, room));
  if (fitting.empty() && !replacement.empty() && range.length == 0) return false;
  if (auto d = delegate();
      d && protector &&
      !d->textFieldShouldChangeCharactersInRangeReplacementString(protector, range, fitting))
    return false;
  text_ = utf16Replace(text_, range, fitting);
  textDidChange();
  return true;
}

bool TextField::insertText(const std::string& text) {
  // One key at a time, as typed; keys the keyboard type lacks are not typed.
  bool changed = false;
  forEachCodePoint(text, [&](char32_t cp, std::size_t at, std::size_t n) {
    if (!Keyboard::hasKeyFor(keyboardType_, cp)) return;
    changed = edit(Range{utf16Length(text_), 0}, text.substr(at, n)) || changed;
  });
  return changed;
}

bool TextField::deleteBackward() {
  if (text_.empty()) return false;
  std::size_t lastStart = 0;
  forEachCodePoint(text_, [&](char32_t, std::size_t at, std::size_t) { lastStart = at; });
  std::size_t units = utf16Length(std::string_view(text_).substr(lastStart));
  std::size_t length = utf16Length(text_);
  return edit(Range{length - units, units}, std::string());
}

bool TextField::replaceCharactersInRange(Range range, const std::string& text) {
  return edit(range, text);
}

bool TextField::tapClearButton() {
  auto s = self();
  if (auto d = delegate(); d && s && !d->textFieldShouldClear(s)) return false;
  if (text_.empty()) return false;
  text_.clear();
  textDidChange();
  return true;
}

void TextField::tapReturnKey() {
  auto s = self();
  bool ok = true;
  if (auto d = delegate(); d && s) ok = d->textFieldShouldReturn(s);
  if (ok && hasActionsForControlEvents(ControlEvents::editingDidEndOnExit)) {
    resignFirstResponder();
    sendActionsForControlEvents(ControlEvents::editingDidEndOnExit);
  }
}

}  // namespace ui
