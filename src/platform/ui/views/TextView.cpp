/*
 * Joins a scroll view to the shared text editing model: wrapped text is laid out inside the
 * insets, and its height becomes the content size. Touches and keys go to the model, which asks
 * back through the editor hooks whether a change may happen and where lines lie, then reports it,
 * upon which the view resizes, scrolls to the caret and tells the delegate and observers. Drawing,
 * hit testing and caret placement share one cached layout, reached through textLayout. The content
 * size has to be brought up to date before the caret is scrolled to, since the scroll is limited
 * by it.
 */
#include "platform/ui/views/TextView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/views/Keyboard.h"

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
  // Null while no shared pointer owns the view, as during construction, so callers check it before
  // they hand it to the delegate.
  return std::static_pointer_cast<TextView>(weak_from_this().lock());
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  textDelegate_ = d;
  // The same object hears of scrolling too; if it is already gone, the scroll view is given null.
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(const std::string& text) {
  markDamaged();
  // The runs go before the new text comes in: textLayout applies them whenever they are set, and
  // those of the old text do not fit the new.
  attributedText_.reset();
  // The caret after it; nothing composed, no undo history.
  textSetFromCode(text);
  updateContentSize();
  textDidChange();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  markDamaged();
  attributedText_ = std::move(text);
  textSetFromCode(attributedText_ ? attributedText_->string() : std::string());
  updateContentSize();
  textDidChange();
}

void TextView::setFont(const Font& font) {
  markDamaged();
  font_ = font;
  updateContentSize();
}

void TextView::setEditable(bool e) {
  markDamaged();
  editable_ = e;
  // The editable flag is already down here, so a callback run by the resigning cannot begin the
  // editing again.
  if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& e) {
  markDamaged();
  textContainerInset_ = e;
  updateContentSize();
}

TextStyle TextView::textStyle() const {
  TextStyle style;
  // A composition is shown without the attributed runs, because their ranges count the text
  // without it.
  if (!editor_.markedText().empty()) {
    style.text = AttributedString(displayedText());
  } else {
    style.text = attributedText_ ? *attributedText_ : AttributedString(text());
  }
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::wordWrapping;
  style.numberOfLines = 0;
  style.width = textWidth(bounds().size.width);
  return style;
}

double TextView::textWidth(double width) const {
  // A view 320 wide with no side insets wraps at 310. Insets wider than the view give 0 rather
  // than a negative width.
  return std::max(0.0, width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
}

const TextLayout& TextView::textLayout() const {
  TextLayout::Style style;
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::wordWrapping;
  style.width = textWidth(bounds().size.width);
  // The same three cases as in textStyle, which must agree with this for measured and drawn
  // heights to match. The reference returned is to the one layout all callers share, so a call
  // after a change alters what an earlier caller holds.
  if (!editor_.markedText().empty()) {
    layout_.update(style, displayedText());
  } else if (attributedText_) {
    const std::vector<AttributedString::Run> runs = attributedText_->runs();
    layout_.update(style, text(), &runs);
  } else {
    layout_.update(style, text());
  }
  return layout_;
}

Rect TextView::textRect() const {
  const Size s = textLayout().size();
  return Rect(textContainerInset_.left + kLinePadding, textContainerInset_.top,
              textWidth(bounds().size.width), s.height);
}

void TextView::updateContentSize() {
  Rect r = textRect();
  // As wide as the view, so the text gives nothing to scroll sideways. The height is rounded up:
  // insets of 8 and 8 around 29.3 of text make 46.
  setContentSize({bounds().size.width, std::ceil(r.maxY() + textContainerInset_.bottom)});
}

void TextView::layoutSubviews() {
  updateContentSize();
}

Size TextView::sizeThatFits(Size size) const {
  Size s;
  // At the wrapping width in use the cached layout already has the answer; another width is
  // measured apart, so that the cache is not laid out for a width the view does not have.
  if (textWidth(size.width) == textWidth(bounds().size.width)) {
    s = textLayout().size();
  } else {
    TextStyle style = textStyle();
    style.width = textWidth(size.width);
    s = TextMeasure::measure(style);
  }
  // An empty text still takes the height of one line.
  if (text().empty()) s.height = TextMeasure::lineHeight(font_);
  return {size.width, std::ceil(s.height + textContainerInset_.top + textContainerInset_.bottom)};
}

bool TextView::canBecomeFirstResponder() const {
  return editable_ && isUserInteractionEnabled() && isInWindow();
}

bool TextView::becomeFirstResponder() {
  markDamaged();
  // Already editing counts as success, and the delegate is not asked or told a second time.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto s = self();
  if (auto d = textViewDelegate(); d && s && !d->textViewShouldBeginEditing(s)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  // The caret is in place before the delegate, the observers and the keyboard hear of the editing,
  // in that order.
  editingBegan();
  if (auto d = textViewDelegate(); d && s) d->textViewDidBeginEditing(s);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidBeginEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  markDamaged();
  if (!isFirstResponder()) return true;
  auto s = self();
  if (!isForcedResign()) {
    // A forced resignation skips this question, so the delegate cannot hold on to a view that must
    // give up the focus.
    if (auto d = textViewDelegate(); d && s && !d->textViewShouldEndEditing(s)) return false;
  }
  editingWillEnd();
  if (!Responder::resignFirstResponder()) return false;
  // Read before editingEnded, which drops the composition; the content was sized with it and has
  // to be measured again without it.
  const bool composed = !editor_.markedText().empty();
  editingEnded();
  if (composed) updateContentSize();
  if (auto d = textViewDelegate(); d && s) d->textViewDidEndEditing(s);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidEndEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidEndEditing(*this);
  return true;
}

// In the text being edited, a touch puts the caret where it falls, a double tap selects the word there
// and a triple tap its line, and a drag selects from there; the tap that begins editing leaves the caret
// at the end.
void TextView::touchesBeganWithEvent(const TouchSet& touches, const Event*) {
  markDamaged();
  // Forgets a touch left from before, so the moves and the lift that follow act only on one begun
  // here.
  cancelTextTouch();
  if (!touches.empty())
    beginTextTouch(touches.anyObject().locationInView(this), touches.anyObject().tapCount);
}

void TextView::touchesMovedWithEvent(const TouchSet& touches, const Event*) {
  markDamaged();
  if (!touches.empty()) moveTextTouch(touches.anyObject().locationInView(this));
}

// A tap that lifts in a text not being edited begins its editing.
void TextView::touchesEndedWithEvent(const TouchSet& touches, const Event*) {
  markDamaged();
  if (touches.empty() || !endTextTouch(touches.anyObject().locationInView(this))) becomeFirstResponder();
}

void TextView::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  cancelTextTouch();
}

bool TextView::editorShouldReplace(Range range, const std::string& text) {
  auto s = self();
  auto d = textViewDelegate();
  // With no delegate to ask, every change is allowed.
  return !d || !s || d->textViewShouldChangeTextInRangeReplacementText(s, range, text);
}

void TextView::editorDidChange() {
  // Keeps the view alive to the end: the hook, the delegate or an observer may let go of its last
  // owner.
  auto protector = self();
  // An edit leaves plain text, as the runs no longer match the characters.
  attributedText_.reset();
  updateContentSize();
  scrollCaretIntoView();
  textDidChange();
  if (auto d = textViewDelegate(); d && protector) d->textViewDidChange(protector);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification",
                                                 static_cast<const View*>(this), protector);
}

std::optional<Range> TextView::editorLineAt(std::size_t unit, bool trailing) const {
  // An empty text is one empty line at 0, and needs no layout to say so.
  if (text().empty()) return Range{};
  return textLayout().lineAt(unit, trailing);
}

std::optional<std::pair<std::size_t, bool>> TextView::editorPositionOnNextLine(std::size_t unit,
                                                                               bool trailing, bool down,
                                                                               double& across) const {
  if (text().empty()) return std::nullopt;
  return textLayout().positionOnNextLine(unit, trailing, down, across);
}

Rect TextView::caretRectAtShown(std::size_t shown, bool trailing) const {
  const Rect text = textRect();
  const Rect caret = textLayout().caretRect(shown, trailing);
  // Where the layout gives the caret no height, the font's line height stands in. With the default
  // insets, a caret at 20, 14 in the layout stands at 25, 22 in the view.
  const double height = caret.height() > 0 ? caret.height() : TextMeasure::lineHeight(font_);
  return Rect(text.x() + caret.x(), text.y() + caret.y(), 0, height);
}

std::size_t TextView::shownIndexAtPoint(Point point) const {
  return shownPositionAtPoint(point).first;
}

std::pair<std::size_t, bool> TextView::shownPositionAtPoint(Point point) const {
  const Rect text = textRect();
  // Takes off the origin that caretRectAtShown adds, so the two stay each other's inverse.
  return textLayout().caretPositionAtPoint({point.x - text.x(), point.y - text.y()});
}

void TextView::shownWillChange() {
  // Changes nest, and only the outermost one records where the repaint starts. Each call needs its
  // shownDidChange, or the count stays up and the damage is not marked.
  if (shownChanges_++ > 0) return;
  damageBelow_.emplace(*this, [this] {
    const Rect caret = caretRect();
    const std::vector<Rect> selection = selectionRects();
    // One caret height above the caret, since an edit can pull a word back over the wrap to the
    // line before. A caret at 40 that is 15 high starts the repaint at 25, or higher if the
    // selection begins above that.
    return std::min(caret.minY() - caret.height(),
                    selection.empty() ? caret.minY() : selection.front().minY());
  });
}

void TextView::shownDidChange() {
  // Destroying the record works out the top again, now after the change, and marks from the higher
  // of the two.
  if (--shownChanges_ == 0) damageBelow_.reset();
}

void TextView::caretMoved() {
  // A composition can add lines, and the scroll below is limited by the content height.
  updateContentSize();
  scrollCaretIntoView();
}

TextInputAppearance TextView::appearance() const {
  TextInputAppearance a;
  a.textRect = bounds();
  // Borrowed from the view: it must not be used after the view is gone, and the next textLayout
  // may change it.
  a.layout = &textLayout();
  a.layoutOrigin = textRect().origin;
  a.selection = selectionRects();
  a.marked = markedTextRects();
  if (isShowingCaret()) a.caret = caretRect();
  return a;
}

void TextView::scrollCaretIntoView() {
  const Rect caret =
      caretRectAtShown(shownCaret(), editor_.isCaretTrailing() && editor_.markedText().empty());
  // The offsets between bottom and top show the whole caret with its insets. In a view 100 high, a
  // caret from 120 to 135 with insets of 8 allows 43 to 112, so an offset of 0 becomes 43 and 200
  // becomes 112. If the view is too short for both, the bottom is applied last and wins.
  const double top = caret.minY() - textContainerInset_.top;
  // Rounded as the content size is, so the last line scrolls fully into view.
  const double bottom = std::ceil(caret.maxY() + textContainerInset_.bottom) - bounds().height();
  double y = contentOffset().y;
  if (y > top) y = top;
  if (y < bottom) y = bottom;
  // Content shorter than the view leaves 0 as the only offset.
  y = std::clamp(y, 0.0, std::max(0.0, contentSize().height - bounds().height()));
  if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

unsigned TextView::defaultAccessibilityTraits() const {
  return AccessibilityTrait::textEntry | (isEditable() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
