/*
 * Runs a single-line text input: its focus, the room for its text, the sideways scrolling and the
 * description handed to the painter. The side views and the clear button narrow the text
 * rectangle; from it come the scroll and the origin that the caret, touches and painting share.
 * editing_ changes only as focus is gained or lost, and decides which views show and whether the
 * text scrolls. Edits meet the delegate in editorShouldReplace and reach observers through
 * textDidChange. Secure entry shows bullets, so positions are converted between the real text and
 * the shown one.
 */
#include "platform/ui/views/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/TextLineBreaks.h"
#include "platform/ui/views/Keyboard.h"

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
  // Steps by whole characters and hands over the code point, its byte index and its byte length.
  // The loop ends only if the length is at least 1, also for malformed bytes.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8CharacterLength(s, i);
    f(utf8CodePointAt(s, i), i, n);
    i += n;
  }
}

// Counts code points, neither bytes nor UTF-16 units: an emoji of four bytes counts once.
std::size_t characterCount(const std::string& s) {
  std::size_t count = 0;
  forEachCodePoint(s, [&](char32_t, std::size_t, std::size_t) { ++count; });
  return count;
}

// The platform's placeholder grey.
const Color kPlaceholderColor = Color::rgb255(199, 199, 205);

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
}

// Null while no shared pointer owns the field, as in its constructor. This is why callers test it
// before they pass it to the delegate.
std::shared_ptr<TextField> TextField::self() {
  return std::static_pointer_cast<TextField>(weak_from_this().lock());
}

void TextField::setText(const std::string& text) {
  markDamaged();
  // Text set in code leaves the caret after it, where typing goes on.
  textSetFromCode(text);
  setNeedsLayout();
}

void TextField::setSecureTextEntry(bool s) {
  markDamaged();
  secure_ = s;
  // Set once and not taken back here: turning secure entry off to show a password leaves the field
  // marked as one, which the accessibility methods below rely on.
  password_ = password_ || s;
}

void TextField::setPlaceholder(const std::string& p) {
  markDamaged();
  placeholder_ = p;
  // An attributed placeholder would win over the plain one when painted, so an existing one is
  // replaced by the new text, without its old attributes.
  if (attributedPlaceholder_) attributedPlaceholder_ = AttributedString(p);
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
  markDamaged();
  attributedPlaceholder_ = std::move(p);
  // The plain text follows the attributed one, so removing the attributed placeholder leaves none
  // at all.
  placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

// The clear button is no subview: appearance() hands its rectangle to the painter. That is why
// nothing is added or removed here, unlike for the side views.
void TextField::setClearButtonMode(TextFieldViewMode m) {
  clearButtonMode_ = m;
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  // The old view is removed only if it still sits in this field. One that has since moved to
  // another parent is left there, and setting the same view again does not take it out.
  if (leftView_ && leftView_ != view && leftView_->superview().get() == this)
    leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
  // Laid out at once, so that frame and visibility are right when the setter returns.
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
  // An empty field has nothing to clear, so it shows no button even in the mode always.
  return !text().empty() && shows(clearButtonMode_);
}
bool TextField::isShowingLeftView() const {
  return leftView_ && shows(leftViewMode_);
}
bool TextField::isShowingRightView() const {
  return rightView_ && shows(rightViewMode_);
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  // The view keeps the size it came with and only its place is set: 20 high in a field of 44, it
  // starts at 12. Without a view the size is zero.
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
    // In a field 200 wide with a right view of 30, that view starts at 170 and the button at 170 -
    // 6 - 19 = 145.
    return Rect(rightViewRectForBounds(bounds).minX() - kClearButtonGap - kClearButtonSize,
                bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2, kClearButtonSize,
                kClearButtonSize);
  }
  // Without a right view the button keeps 6 from the edge: in a field 200 wide it starts at 175.
  return Rect(bounds.maxX() - kClearButtonSize - 6,
              bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2, kClearButtonSize,
              kClearButtonSize);
}

// Each side takes the largest of its margins, not their sum. A rounded field 200 wide with just
// the clear button has 7 on the left and 25 on the right, which leaves 168 for the text. In a very
// narrow field the width stops at 0.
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

// Editing comes first, so an empty field being edited uses the editing rectangle even while its
// placeholder shows.
Rect TextField::currentTextRect() const {
  if (editing_) return editingRectForBounds(bounds());
  return text().empty() ? placeholderRectForBounds(bounds()) : textRectForBounds(bounds());
}

void TextField::layoutSubviews() {
  if (leftView_) {
    leftView_->setFrame(leftViewRectForBounds(bounds()));
    // Hidden, not removed: a view whose mode depends on editing comes and goes with each focus
    // change and keeps its place in the field.
    leftView_->setHidden(!isShowingLeftView());
  }
  if (rightView_) {
    rightView_->setFrame(rightViewRectForBounds(bounds()));
    rightView_->setHidden(!isShowingRightView());
  }
}

// The offered size is ignored. The width comes from the text, or the placeholder when there is
// none, and leaves out the side views and the clear button. A line height of 20.3 gives a rounded
// field a height of 31.
Size TextField::sizeThatFits(Size) const {
  Size shown = TextMeasure::sizeOfText(text().empty() ? placeholder_ : text(), font_);
  double inset = textInset(borderStyle_);
  double height = TextMeasure::lineHeight(font_) + (borderStyle_ == TextBorderStyle::roundedRect ? 10 : 2);
  return {std::ceil(shown.width + 2 * inset), std::ceil(height)};
}

std::string TextField::masked(std::string shown) const {
  if (!secure_) return shown;
  std::string out;
  forEachCodePoint(shown, [&](char32_t, std::size_t, std::size_t) { out += "\u2022"; });
  return out;
}

bool TextField::acceptsTypedCharacter(char32_t character) const {
  return Keyboard::hasKeyFor(keyboardType_, character);
}

std::string TextField::displayedTextForWidth(double width) const {
  // While editing the text can scroll to any part, so all of it is needed. Otherwise just its
  // beginning can be seen, and a long text is cut before it is laid out.
  if (editing_) return displayedText();
  // At a font size of 10 the narrowest advance is 1, so a width of 100 keeps 101 units. The
  // minimum size of 1 avoids a division by zero, and the limit on the width keeps the conversion
  // to an integer in range.
  const double narrowest = std::max(font_.pointSize(), 1.0) * kNarrowestAdvance;
  // One character more than fit, so that a line cut by its width still ends where it would.
  const double fit = std::ceil(std::clamp(width, 0.0, 1e6) / narrowest) + 1;
  return utf16Prefix(displayedText(), static_cast<std::size_t>(fit));
}

bool TextField::isScrollingText() const {
  // Only a field being edited scrolls; an idle one is clipped and shows its beginning.
  return editing_ && !displayedText().empty() && displayedLayout().size().width > currentTextRect().width();
}

// Returns the one layout the field keeps, brought up to date on each call. A later call after a
// change of text or style alters it under a reference held from before. Line breaks become blanks
// so that pasted lines stay on one.
const TextLayout& TextField::displayedLayout() const {
  TextLayout::Style style;
  style.font = font_;
  style.color = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
  style.lineBreakMode = LineBreakMode::clipping;
  layout_.update(style, withLineBreaksAsBlanks(displayedText()));
  return layout_;
}

// Secure entry shows one bullet of one unit for each character, which may take two.
std::size_t TextField::shownUnitsOf(std::size_t units) const {
  // Turns a UTF-16 position in the real text into one among the bullets. In "a😀b" position 3,
  // after the emoji, gives 2. A position inside the emoji's pair gives 2 as well, since the
  // character has begun.
  if (!secure_) return units;
  std::size_t shown = 0, at = 0;
  forEachCodePoint(text(), [&](char32_t, std::size_t, std::size_t n) {
    if (at < units) ++shown;
    // Four bytes in UTF-8 mean a code point above U+FFFF, which takes two UTF-16 units; shorter
    // ones take one.
    at += n == 4 ? 2 : 1;
  });
  return shown;
}

// The way back from shownUnitsOf: in "a😀b" two bullets are 1 + 2 = 3 units, so a result never
// splits a pair. A count past the end gives the length of the whole text.
std::size_t TextField::unitsOfShown(std::size_t shown) const {
  if (!secure_) return shown;
  std::size_t units = 0, bullets = 0;
  forEachCodePoint(text(), [&](char32_t, std::size_t, std::size_t n) {
    if (bullets++ < shown) units += n == 4 ? 2 : 1;
  });
  return units;
}

// Measured in shown units, so that it can be added to shown positions: an emoji being composed is
// 1 under secure entry and 2 otherwise.
std::size_t TextField::shownLength(const std::string& composition) const {
  return secure_ ? characterCount(composition) : utf16Length(composition);
}

Point TextField::displayedTextOrigin() const {
  const Rect rect = currentTextRect();
  const Rect laidOut = displayedTextRect();
  const double width = displayedLayout().size().width;
  double x = laidOut.x();
  // Alignment applies only to text that fits. Scrolled text is placed by its offset alone, which
  // displayedTextRect has already taken off x.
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
    // Text that fits again, or is no longer edited, goes back to its start, so the next editing
    // does not begin with an old offset.
    scroll_ = 0;
    return rect;
  }
  const double width = displayedLayout().size().width;
  // In a rectangle 100 wide with text of 250 and no scroll yet, a caret at 180 scrolls to 80. A
  // caret going back to 120 changes nothing, since it is still in view, and one at 50 scrolls to
  // 50. scroll_ is kept between calls for this reason.
  const double caret = displayedLayout().caretRect(shownCaret()).x();
  // The least scrolling that shows the caret, and no blank past the text's end.
  scroll_ = std::clamp(scroll_, caret - rect.width(), caret);
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, width - rect.width()));
  return Rect(rect.x() - scroll_, rect.y(), width, rect.height());
}

Rect TextField::caretRectAtShown(std::size_t shown, bool) const {
  const Point origin = displayedTextOrigin();
  const Rect at = displayedLayout().caretRect(shown);
  // When the layout gives a caret without height, the font's line height stands in, so the caret
  // still has a size.
  const double height = at.height() > 0 ? at.height() : TextMeasure::lineHeight(font_);
  return Rect(origin.x + at.x(), origin.y, 0, height);
}

std::size_t TextField::shownIndexAtPoint(Point point) const {
  const Point origin = displayedTextOrigin();
  // The height of the touch is replaced by the middle of the line, so a finger above or below the
  // text still finds the character nearest to it sideways.
  return displayedLayout().caretIndexAtPoint({point.x - origin.x, TextMeasure::lineHeight(font_) / 2});
}

Rect TextField::caretAt(Rect place) const {
  const Rect rect = currentTextRect();
  // Kept inside the text rectangle: a caret at the end of a scrolled text stands on its edge.
  const double x = std::clamp(place.x() - kCaretWidth / 2, rect.minX(), rect.maxX() - kCaretWidth);
  return Rect(x, place.y(), kCaretWidth, place.height());
}

Rect TextField::selectionRect() const {
  const std::vector<Rect> rects = selectionRects();
  return rects.empty() ? Rect() : rects.front();
}

Rect TextField::markedTextRect() const {
  const std::vector<Rect> rects = markedTextRects();
  return rects.empty() ? Rect() : rects.front();
}

bool TextField::canBecomeFirstResponder() const {
  return isEnabled() && isUserInteractionEnabled() && isInWindow();
}

// All that can refuse comes first: the field's own state, the delegate, then the base class. After
// that the field changes to editing and is laid out, and the delegate, the actions, the
// notification and the keyboard hear of it in that order.
bool TextField::becomeFirstResponder() {
  markDamaged();
  // Already being edited counts as success, and nobody is told a second time.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto s = self();
  if (auto d = delegate(); d && s && !d->textFieldShouldBeginEditing(s)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  // Cleared only once focus is certain, so a refused attempt leaves the text alone.
  if (clearsOnBeginEditing_) textSetFromCode({});
  editingBegan();
  setNeedsLayout();
  // Laid out before anyone is told, so that the delegate finds the side views already shown or
  // hidden for editing.
  layoutIfNeeded();
  if (auto d = delegate(); d && s) d->textFieldDidBeginEditing(s);
  sendActionsForControlEvents(ControlEvents::editingDidBegin);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidBeginEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidBeginEditing(*this);
  return true;
}

bool TextField::resignFirstResponder() {
  markDamaged();
  if (!isFirstResponder()) return true;
  auto s = self();
  // A forced resign does not ask the delegate, so it cannot hold on to the focus then.
  if (!isForcedResign()) {
    if (auto d = delegate(); d && s && !d->textFieldShouldEndEditing(s)) return false;
  }
  // Called while the field still has the focus and editing_ is set; editingEnded follows once both
  // are gone.
  editingWillEnd();
  if (!Responder::resignFirstResponder()) return false;
  editing_ = false;
  editingEnded();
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
  markDamaged();
  Control::touchesBeganWithEvent(touches, event);
  cancelTextTouch();
  if (touches.empty()) return;
  // Only in a text already being edited: the tap that begins editing leaves the caret at the end.
  const Point point = touches.anyObject().locationInView(this);
  // A touch on the clear button must not move the caret. The test has the same margin of 5 as in
  // touchUpInsideAt; if the two differed, one touch could both place the caret and clear.
  if (isShowingClearButton() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(point)) return;
  beginTextTouch(point, touches.anyObject().tapCount);
}

void TextField::touchesMovedWithEvent(const TouchSet& touches, const Event* event) {
  markDamaged();
  Control::touchesMovedWithEvent(touches, event);
  if (!touches.empty()) moveTextTouch(touches.anyObject().locationInView(this));
}

void TextField::touchesCancelledWithEvent(const TouchSet& touches, const Event* event) {
  Control::touchesCancelledWithEvent(touches, event);
  cancelTextTouch();
}

void TextField::touchUpInsideAt(Point point) {
  // The button works only while editing. In a mode that shows it at other times, a tap on it
  // begins editing like a tap anywhere else in the field.
  if (isShowingClearButton() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(point) &&
      editing_) {
    cancelTextTouch();
    tapClearButton();
    return;
  }
  endTextTouch(point);
  becomeFirstResponder();
}

void TextField::textDidChange() {
  // Held to the end of the method, because an action or an observer may let go of the field.
  auto s = self();
  setNeedsLayout();
  // The clear button depends on whether there is text, so the layout is settled before observers
  // look at the field.
  layoutIfNeeded();
  sendActionsForControlEvents(ControlEvents::editingChanged);
  base::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification",
                                                 static_cast<const View*>(this), s);
}

// Without a delegate, or without an owner to pass to it, the change is allowed.
bool TextField::editorShouldReplace(Range range, const std::string& text) {
  if (clearing_) return true;
  auto s = self();
  auto d = delegate();
  return !d || !s || d->textFieldShouldChangeCharactersInRangeReplacementString(s, range, text);
}

void TextField::editorDidChange() {
  markDamaged();
  textDidChange();
}

bool TextField::tapClearButton() {
  markDamaged();
  auto s = self();
  if (auto d = delegate(); d && s && !d->textFieldShouldClear(s)) return false;
  // Tested after the delegate was asked, since it may have emptied the text itself.
  if (text().empty()) return false;
  // The delegate said yes to clearing: not asked again about the range. Undo takes it back.
  auto keep = self();
  clearing_ = true;
  // The range covers the whole text in UTF-16 units, not bytes, which would reach too far for
  // anything but ASCII.
  const bool cleared = editor_.replace(Range{0, utf16Length(text())}, {});
  clearing_ = false;
  return cleared;
}

// Gathers what the painter needs in one value. There are three cases: the placeholder, a text
// being edited, which is passed as a finished layout, and an idle text, which is passed as a style
// for the painter to lay out.
TextInputAppearance TextField::appearance() const {
  TextInputAppearance a;
  a.border = borderRectForBounds(bounds());
  a.borderStyle = borderStyle_;
  a.background = background_;
  // With a background colour set, the border is left unfilled so as not to cover it.
  a.fillsBorder = !backgroundColor();
  a.textRect = currentTextRect();
  TextStyle style;
  style.font = font_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::clipping;
  style.numberOfLines = 1;
  style.singleLine = true;
  if (isHighContrast()) style.readableOn = backgroundBehind(*this);
  a.styleRect = a.textRect;
  if (isShowingPlaceholder()) {
    style.text = attributedPlaceholder_ ? *attributedPlaceholder_ : AttributedString(placeholder_);
    style.color = kPlaceholderColor;
  } else {
    if (editing_) {
      // The layout the caret and the scrolling were measured on is the one painted: a key lays the text
      // out once.
      a.layout = &displayedLayout();
      // The layout is passed by pointer and belongs to the field, so the result must not outlive
      // the field. Origin and rectangle carry the scroll.
      a.layoutOrigin = displayedTextOrigin();
      a.styleRect = displayedTextRect();
    } else {
      style.text = AttributedString(displayedTextForWidth(a.textRect.width()));
      style.color = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
      a.styleRect = displayedTextRect();
    }
  }
  // Either the layout or the style is filled in, not both; a missing layout tells which one to
  // use.
  if (!a.layout) a.style = std::move(style);
  a.selection = selectionRects();
  a.marked = markedTextRects();
  if (isShowingCaret()) a.caret = caretRect();
  if (isShowingClearButton()) a.clearButton = clearButtonRectForBounds(bounds());
  return a;
}

bool TextField::pressReturnKey() {
  tapReturnKey();
  return true;
}

std::optional<std::string> TextField::shownPlaceholder() const {
  if (!isShowingPlaceholder()) return std::nullopt;
  return attributedPlaceholder_ ? attributedPlaceholder_->string() : placeholder_;
}

void TextField::tapReturnKey() {
  auto s = self();
  bool ok = true;
  if (auto d = delegate(); d && s) ok = d->textFieldShouldReturn(s);
  // Return ends editing only if someone registered for editingDidEndOnExit; otherwise the field
  // keeps the focus even when the delegate agrees. The resign comes first, so editingDidEnd is
  // sent before editingDidEndOnExit.
  if (ok && hasActionsForControlEvents(ControlEvents::editingDidEndOnExit)) {
    resignFirstResponder();
    sendActionsForControlEvents(ControlEvents::editingDidEndOnExit);
  }
}

std::string TextField::defaultAccessibilityLabel() const {
  // A label next to the field names it better than an example value does, so the placeholder is
  // used only when there is none.
  std::string beside = accessibilityLabelBeside(*this);
  return beside.empty() ? placeholder() : beside;
}

std::string TextField::defaultAccessibilityHint() const {
  // The unit beside, then the placeholder (a minimum amount) unless it is the name already: the picture
  // shows both, the reader would give neither.
  std::string hint;
  if (std::string unit = accessibilityUnitBeside(*this); !unit.empty()) hint = "单位：" + unit;
  // With the unit 元 and the placeholder 100 the reader gets "单位：元，100". A placeholder that already
  // serves as the label is left out, so it is not read twice.
  if (!placeholder().empty() && placeholder() != accessibilityLabelOf(*this))
    hint += (hint.empty() ? "" : "，") + placeholder();
  return hint;
}

std::optional<std::string> TextField::defaultAccessibilityValue() const {
  // Once a password, always one: its eye may show it on screen, never to the reader.
  if (isSecureTextEntry() || isPasswordField()) return std::nullopt;
  // An empty field gives an empty text here, which is different from the missing value of a
  // password field.
  return text();
}

unsigned TextField::defaultAccessibilityTraits() const {
  // The traits are bits joined into one number. A password shown by its eye keeps the secure bit,
  // in line with the value held back above.
  return AccessibilityTrait::textEntry |
         (isSecureTextEntry() || isPasswordField() ? AccessibilityTrait::secureTextEntry : 0u) |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
