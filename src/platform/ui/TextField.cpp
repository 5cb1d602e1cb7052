#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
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
// Room between the clear button and a right view beside it, more than the margin a tap on the button has.
constexpr double kClearButtonGap = 6;
// The caret is this wide, as the phone draws it.
constexpr double kCaretWidth = 2;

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

std::size_t characterCount(const std::string& s) {
  std::size_t count = 0;
  forEachCodePoint(s, [&](char32_t, std::size_t, std::size_t) { ++count; });
  return count;
}

// No glyph of the fonts in use is narrower than this share of its size (a thin space is about a fifth).
constexpr double kNarrowestAdvance = 0.1;

}  // namespace

std::shared_ptr<TextField> TextField::create(Rect frame) {
  return std::make_shared<TextField>(frame);
}

TextField::TextField(Rect frame) : Control(frame) {
  editor_.setMaximumLength(kMaximumLength);
  setOpaque(false);
  setContentVerticalAlignment(ContentVerticalAlignment::center);
  // The blink repaints the caret alone, never the text under it.
  editor_.setOnBlink([this] {
    if (const Rect caret = caretRect(); !caret.isEmpty()) setNeedsDisplayInRect(caret.insetBy(-1, -1));
  });
}

std::shared_ptr<TextField> TextField::self() {
  return std::static_pointer_cast<TextField>(weak_from_this().lock());
}

void TextField::setText(const std::string& text) {
  // Text set in code leaves the caret after it, where typing goes on, and nothing composed: what an
  // input method was composing belonged to the text that was there.
  editor_.setText(std::string(startWithin(text, kMaximumLength)));
  setNeedsLayout();
  base::NotificationCenter::defaultCenter().post(Keyboard::kTextInputTextSetNotification,
                                                 static_cast<const View*>(this),
                                                 std::static_pointer_cast<View>(self()));
}

void TextField::setSecureTextEntry(bool s) {
  secure_ = s;
  password_ = password_ || s;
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
  return !text().empty() && shows(clearButtonMode_);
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
  // Beside a right view, never over it: the password field's eye stays tappable while it is edited.
  if (isShowingRightView()) {
    return Rect(rightViewRectForBounds(bounds).minX() - kClearButtonGap - kClearButtonSize,
                bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2, kClearButtonSize,
                kClearButtonSize);
  }
  return Rect(bounds.maxX() - kClearButtonSize - 6,
              bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2, kClearButtonSize,
              kClearButtonSize);
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  double inset = textInset(borderStyle_);
  double left = inset, right = inset;
  if (isShowingLeftView()) left = std::max(left, leftViewRectForBounds(bounds).maxX() - bounds.origin.x);
  if (isShowingRightView()) right = std::max(right, bounds.maxX() - rightViewRectForBounds(bounds).minX());
  if (isShowingClearButton())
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
  return text().empty() ? placeholderRectForBounds(bounds()) : textRectForBounds(bounds());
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
  Size shown = TextMeasure::sizeOfText(text().empty() ? placeholder_ : text(), font_);
  double inset = textInset(borderStyle_);
  double height = TextMeasure::lineHeight(font_) + (borderStyle_ == TextBorderStyle::roundedRect ? 10 : 2);
  return {std::ceil(shown.width + 2 * inset), std::ceil(height)};
}

std::string TextField::displayedText() const {
  std::string shown = text();
  const std::string& marked = editor_.markedText();
  if (editing_ && !marked.empty())
    shown = utf16Replace(text(), Range{editor_.selectedRange().location, 0}, marked);
  if (!secure_) return shown;
  std::string out;
  forEachCodePoint(shown, [&](char32_t, std::size_t, std::size_t) { out += "\u2022"; });
  return out;
}

std::string TextField::displayedTextForWidth(double width) const {
  if (editing_) return displayedText();
  const double narrowest = std::max(font_.pointSize(), 1.0) * kNarrowestAdvance;
  // One character more than fit, so that a line cut by its width still ends where it would.
  const double fit = std::ceil(std::clamp(width, 0.0, 1e6) / narrowest) + 1;
  return std::string(startWithin(displayedText(), static_cast<std::size_t>(fit)));
}

bool TextField::isScrollingText() const {
  return editing_ && !displayedText().empty() &&
         TextMeasure::measure(displayedStyle()).width > currentTextRect().width();
}

TextStyle TextField::displayedStyle() const {
  TextStyle style;
  style.text = AttributedString(displayedText());
  style.font = font_;
  style.lineBreakMode = LineBreakMode::clipping;
  style.numberOfLines = 1;
  style.singleLine = true;
  return style;
}

// Secure entry shows one bullet of one unit for each character, which may take two; an input method's
// text stands at the caret in between.
std::size_t TextField::displayedUnitOf(std::size_t unit) const {
  const std::size_t caret = editor_.selectedRange().location;
  std::size_t shown = unit;
  if (secure_) {
    shown = 0;
    std::size_t units = 0;
    forEachCodePoint(text(), [&](char32_t, std::size_t, std::size_t n) {
      if (units < unit) ++shown;
      units += n == 4 ? 2 : 1;
    });
  }
  if (unit > caret) shown += markedLength();
  return shown;
}

std::size_t TextField::unitOfDisplayed(std::size_t displayed) const {
  // Inside the composing text, the caret stays where it composes; after it, back by its length.
  const std::size_t caret = displayedUnitOf(editor_.selectedRange().location);
  const std::size_t marked = markedLength();
  if (displayed > caret) displayed = displayed <= caret + marked ? caret : displayed - marked;
  if (!secure_) return std::min(displayed, utf16Length(text()));
  // One bullet a character, whatever its units.
  std::size_t unit = 0;
  std::size_t shown = 0;
  forEachCodePoint(text(), [&](char32_t, std::size_t, std::size_t n) {
    if (shown++ < displayed) unit += n == 4 ? 2 : 1;
  });
  return unit;
}

std::size_t TextField::markedLength() const {
  if (!editing_) return 0;
  return secure_ ? characterCount(editor_.markedText()) : utf16Length(editor_.markedText());
}

Point TextField::displayedTextOrigin() const {
  const Rect rect = currentTextRect();
  const Rect laidOut = displayedTextRect();
  const double width = TextMeasure::measure(displayedStyle()).width;
  double x = laidOut.x();
  if (!isScrollingText()) {
    if (alignment_ == TextAlignment::center) x += (rect.width() - width) / 2;
    if (alignment_ == TextAlignment::right) x += rect.width() - width;
  }
  // Centred on the line as the painter centres the text.
  return {x, rect.y() + (rect.height() - TextMeasure::lineHeight(font_)) / 2};
}

Rect TextField::displayedTextRect() const {
  const Rect rect = currentTextRect();
  if (!isScrollingText()) {
    scroll_ = 0;
    return rect;
  }
  const TextStyle style = displayedStyle();
  const double width = TextMeasure::measure(style).width;
  const double caret = TextMeasure::caretRect(style, displayedCaret()).x();
  // The least scrolling that shows the caret, and no blank past the text's end.
  scroll_ = std::clamp(scroll_, caret - rect.width(), caret);
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, width - rect.width()));
  return Rect(rect.x() - scroll_, rect.y(), width, rect.height());
}

// While an input method composes, after its text, where its next letter goes: the composition stands at
// the selection's start, whichever end the caret is.
std::size_t TextField::displayedCaret() const {
  if (markedLength() > 0) return displayedUnitOf(editor_.selectedRange().location) + markedLength();
  return displayedUnitOf(editor_.caret());
}

Rect TextField::rectBetween(std::size_t fromDisplayed, std::size_t toDisplayed) const {
  const TextStyle style = displayedStyle();
  const Point origin = displayedTextOrigin();
  const Rect from = TextMeasure::caretRect(style, fromDisplayed);
  const Rect to = TextMeasure::caretRect(style, toDisplayed);
  const double height = from.height() > 0 ? from.height() : TextMeasure::lineHeight(font_);
  return Rect(origin.x + std::min(from.x(), to.x()), origin.y, std::abs(to.x() - from.x()), height);
}

bool TextField::isShowingCaret() const {
  return editing_ && editor_.isCaretOn() && !editor_.hasSelection();
}

Rect TextField::caretRect() const {
  if (!editing_) return Rect();
  const std::size_t at = displayedCaret();
  Rect caret = rectBetween(at, at);
  const Rect rect = currentTextRect();
  // Kept inside the text rectangle: a caret at the end of a scrolled text stands on its edge.
  const double x = std::clamp(caret.x() - kCaretWidth / 2, rect.minX(), rect.maxX() - kCaretWidth);
  return Rect(x, caret.y(), kCaretWidth, caret.height());
}

Rect TextField::selectionRect() const {
  if (!editing_ || !editor_.hasSelection()) return Rect();
  const Range range = editor_.selectedRange();
  // After what an input method composes at its start.
  return rectBetween(displayedUnitOf(range.location) + markedLength(), displayedUnitOf(range.end()));
}

Rect TextField::markedTextRect() const {
  if (!editing_ || editor_.markedText().empty()) return Rect();
  const std::size_t at = displayedUnitOf(editor_.selectedRange().location);
  return rectBetween(at, at + markedLength());
}

std::size_t TextField::caretIndexAtPoint(Point point) const {
  const Point origin = displayedTextOrigin();
  const std::size_t shown = TextMeasure::caretIndexAtPoint(
      displayedStyle(), {point.x - origin.x, TextMeasure::lineHeight(font_) / 2});
  return unitOfDisplayed(shown);
}

void TextField::setSelectedRange(Range range) {
  editor_.setSelectedRange(range);
  if (editing_) editor_.wake();
}

bool TextField::moveCaret(TextEditor::Motion motion, bool extend) {
  if (!isFirstResponder()) return false;
  editor_.wake();
  // A password's words are not for the caret to show: its word keys go to its ends, as the desktop's
  // password entries do.
  if (password_ && motion == TextEditor::Motion::wordLeft) motion = TextEditor::Motion::textStart;
  if (password_ && motion == TextEditor::Motion::wordRight) motion = TextEditor::Motion::textEnd;
  return editor_.move(motion, extend);
}

bool TextField::selectAll() {
  if (!isFirstResponder()) return false;
  editor_.selectAll();
  editor_.wake();
  return true;
}

std::optional<std::string> TextField::copyableText() const {
  if (password_ || !editing_ || !editor_.hasSelection()) return std::nullopt;
  return utf16Substring(text(), editor_.selectedRange());
}

void TextField::setMarkedText(const std::string& text) {
  // Ending a composition that is not there changes nothing.
  if (!isFirstResponder() || (text.empty() && editor_.markedText().empty())) return;
  editor_.setMarkedText(std::string(startWithin(text, kMaximumLength)));
  editor_.wake();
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
  if (clearsOnBeginEditing_) editor_.setText({});
  // Editing begins at the end of the text, where typing goes on from what is there.
  const std::size_t end = utf16Length(text());
  editor_.select(end, end);
  editor_.wake();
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
  editor_.sleep();
  editor_.setMarkedText({});
  selecting_ = false;
  setNeedsLayout();
  layoutIfNeeded();
  if (auto d = delegate(); d && s) d->textFieldDidEndEditing(s);
  sendActionsForControlEvents(ControlEvents::editingDidEnd);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidEndEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidEndEditing(*this);
  return true;
}

void TextField::touchesBeganWithEvent(const TouchSet& touches, const Event* event) {
  Control::touchesBeganWithEvent(touches, event);
  // Only in a text already being edited: the tap that begins editing leaves the caret at the end.
  dragged_ = false;
  selecting_ = false;
  if (touches.empty()) return;
  const Point point = touches.anyObject().locationInView(this);
  selecting_ = editing_ && !(isShowingClearButton() &&
                             clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(point));
  tapCount_ = touches.anyObject().tapCount;
  if (selecting_) placeCaretAt(point, tapCount_);
}

void TextField::placeCaretAt(Point point, int tapCount) {
  const std::size_t at = caretIndexAtPoint(point);
  if (tapCount == 2) {
    editor_.selectWordAt(at);
  } else if (tapCount >= 3) {
    // A field is one line: its line is all of it.
    editor_.selectAll();
  } else {
    editor_.select(at, at);
  }
  editor_.wake();
}

void TextField::touchesMovedWithEvent(const TouchSet& touches, const Event* event) {
  Control::touchesMovedWithEvent(touches, event);
  if (!selecting_ || !editing_ || touches.empty()) return;
  const std::size_t at = caretIndexAtPoint(touches.anyObject().locationInView(this));
  if (!editor_.dragTo(at, tapCount_)) return;
  dragged_ = dragged_ || editor_.hasSelection();
  editor_.wake();
}

void TextField::touchUpInsideAt(Point point) {
  const bool selecting = std::exchange(selecting_, false);
  if (isShowingClearButton() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(point) &&
      editing_) {
    tapClearButton();
    return;
  }
  if (selecting && !dragged_ && tapCount_ == 1) placeCaretAt(point, 1);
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

bool TextField::editorShouldReplace(Range range, const std::string& text) {
  if (clearing_) return true;
  auto s = self();
  auto d = delegate();
  return !d || !s || d->textFieldShouldChangeCharactersInRangeReplacementString(s, range, text);
}

void TextField::editorDidChange() {
  textDidChange();
}

bool TextField::edit(const std::function<bool()>& change) {
  if (!isFirstResponder()) return false;
  auto protector = self();
  // Every key shows the caret, whether it changes the text or not.
  editor_.wake();
  return change();
}

bool TextField::insertText(const std::string& text) {
  // One key at a time, as typed; keys the keyboard type lacks are not typed.
  bool changed = false;
  forEachCodePoint(text, [&](char32_t cp, std::size_t at, std::size_t n) {
    if (!Keyboard::hasKeyFor(keyboardType_, cp)) return;
    changed = edit([&] { return editor_.insert(text.substr(at, n)); }) || changed;
  });
  return changed;
}

bool TextField::deleteBackward() {
  return edit([this] { return editor_.deleteBackward(); });
}

bool TextField::deleteForward() {
  return edit([this] { return editor_.deleteForward(); });
}

bool TextField::deleteWordBackward() {
  return edit([this] {
    if (password_ && !editor_.hasSelection())
      return editor_.caret() > 0 && editor_.replace(Range{0, editor_.caret()}, {});
    return editor_.deleteWordBackward();
  });
}

bool TextField::deleteWordForward() {
  return edit([this] {
    if (password_ && !editor_.hasSelection()) {
      const std::size_t end = utf16Length(text());
      return end > editor_.caret() && editor_.replace(Range{editor_.caret(), end - editor_.caret()}, {});
    }
    return editor_.deleteWordForward();
  });
}

bool TextField::undo() {
  return edit([this] { return editor_.undo(); });
}

bool TextField::redo() {
  return edit([this] { return editor_.redo(); });
}

bool TextField::replaceCharactersInRange(Range range, const std::string& text) {
  return edit([&] {
    // A key or a composition's one character at the caret is typing; anything more is a step alone.
    const bool typed = range == editor_.selectedRange() && nextCaretPosition(text, 0) == utf16Length(text);
    return editor_.replace(range, text, typed ? TextEditor::Change::typing : TextEditor::Change::other);
  });
}

bool TextField::tapClearButton() {
  auto s = self();
  if (auto d = delegate(); d && s && !d->textFieldShouldClear(s)) return false;
  if (text().empty()) return false;
  // The delegate said yes to clearing: not asked again about the range. Undo takes it back.
  auto keep = self();
  // What an input method was composing went with the text.
  editor_.setMarkedText({});
  clearing_ = true;
  const bool cleared = editor_.replace(Range{0, utf16Length(text())}, {});
  clearing_ = false;
  return cleared;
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

std::string TextField::defaultAccessibilityLabel() const {
  std::string beside = accessibilityLabelBeside(*this);
  return beside.empty() ? placeholder() : beside;
}

std::optional<std::string> TextField::defaultAccessibilityValue() const {
  // Once a password, always one: its eye may show it on screen, never to the reader.
  if (isSecureTextEntry() || isPasswordField()) return std::nullopt;
  return text();
}

unsigned TextField::defaultAccessibilityTraits() const {
  return AccessibilityTrait::textEntry |
         (isSecureTextEntry() || isPasswordField() ? AccessibilityTrait::secureTextEntry : 0u) |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
