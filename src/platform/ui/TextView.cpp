/*
 * Runs a scrolling, multi-line text input on top of an editing model that holds the text, the
 * selection and the undo history. Keys, touches and input-method text reach the model while the
 * view is first responder, and an accepted edit comes back through editorDidChange, which resizes
 * the content, scrolls to the caret and tells the delegate and observers. All geometry comes from
 * one cached layout of the displayed text, which is the stored text with the composed text put in
 * at the selection's start. Rects are therefore worked out from displayed positions, while
 * selections and edits count in the stored text.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <pango/pango.h>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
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
  // The blink repaints the caret alone, never the text under it.
  editor_.setOnBlink([this] {
    // The rect is empty when the view is not first responder, and then nothing is repainted. The
    // negative inset grows it by a point on each side, to take in the edges of a caret at a
    // fractional position.
    if (const Rect caret = caretRect(); !caret.isEmpty()) setNeedsDisplayInRect(caret.insetBy(-1, -1));
  });
}

// Gives null instead of throwing when no shared_ptr owns the view, as during construction, so
// callers test the result before handing it to the delegate.
std::shared_ptr<TextView> TextView::self() {
  return std::static_pointer_cast<TextView>(weak_from_this().lock());
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  textDelegate_ = d;
  // The same object also serves as the scroll delegate, so one call registers it for both sets of
  // callbacks.
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(const std::string& text) {
  // Runs left from an earlier attributed text would otherwise be laid out over the new string,
  // since textLayout prefers them whenever they exist.
  attributedText_.reset();
  // The caret after it; nothing composed, no undo history.
  editor_.setText(text);
  // Sized before the hook, so a subclass's textDidChange already sees the content size of the new
  // text.
  updateContentSize();
  textDidChange();
  base::NotificationCenter::defaultCenter().post(Keyboard::kTextInputTextSetNotification,
                                                 static_cast<const View*>(this), weak_from_this().lock());
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  // The model gets the plain characters alone; the runs stay here for layout. Passing nullopt
  // empties the text.
  editor_.setText(attributedText_ ? attributedText_->string() : std::string());
  updateContentSize();
  textDidChange();
}

void TextView::setFont(const Font& font) {
  font_ = font;
  updateContentSize();
}

void TextView::setEditable(bool e) {
  editable_ = e;
  // Editing ends through the ordinary path, so the delegate is asked and told just as when the
  // focus moves elsewhere.
  if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& e) {
  textContainerInset_ = e;
  updateContentSize();
}

TextStyle TextView::textStyle() const {
  TextStyle style;
  // A composition is shown without attributes: the runs count positions in the stored string and
  // would not fit the displayed one.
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

// With left and right insets of 0, a view 320 wide wraps at 310. One narrower than 10 gives 0, not
// a negative width.
double TextView::textWidth(double width) const {
  return std::max(0.0, width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
}

// Brings the one cached layout up to date and returns a reference to it, so a reference kept from
// an earlier call changes with the next one. The cases stand in the same order as in textStyle,
// which keeps what is measured and what is laid out the same text.
const TextLayout& TextView::textLayout() const {
  TextLayout::Style style;
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::wordWrapping;
  style.width = textWidth(bounds().size.width);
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

// As wide as the wrap width, not as the longest line, so a selection that runs on to another line
// can be filled to the right edge.
Rect TextView::textRect() const {
  const Size s = textLayout().size();
  return Rect(textContainerInset_.left + kLinePadding, textContainerInset_.top,
              textWidth(bounds().size.width), s.height);
}

void TextView::updateContentSize() {
  Rect r = textRect();
  // The content is as wide as the view, so it overflows only downwards. A text 28.6 high with
  // insets of 8 above and below gives 44.6, rounded up to 45 so that no part of the last line is
  // cut off.
  setContentSize({bounds().size.width, std::ceil(r.maxY() + textContainerInset_.bottom)});
}

void TextView::layoutSubviews() {
  // A new width wraps the text differently and so changes its height.
  updateContentSize();
}

Size TextView::sizeThatFits(Size size) const {
  Size s;
  // At the current wrap width the cached layout already has the answer. Any other width is
  // measured apart, so that a trial size does not wrap the cached layout anew.
  if (textWidth(size.width) == textWidth(bounds().size.width)) {
    s = textLayout().size();
  } else {
    TextStyle style = textStyle();
    style.width = textWidth(size.width);
    s = TextMeasure::measure(style);
  }
  // An empty text still takes one line, which leaves room for the caret.
  if (text().empty()) s.height = TextMeasure::lineHeight(font_);
  return {size.width, std::ceil(s.height + textContainerInset_.top + textContainerInset_.bottom)};
}

bool TextView::canBecomeFirstResponder() const {
  return editable_ && isUserInteractionEnabled() && isInWindow();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Held to the end of the call, since a delegate callback may drop the last other reference to
  // the view.
  auto s = self();
  // Asked before the responder changes, so a refusal leaves nothing to undo.
  if (auto d = textViewDelegate(); d && s && !d->textViewShouldBeginEditing(s)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editor_.select(editor_.length(), editor_.length());
  editor_.wake();
  if (auto d = textViewDelegate(); d && s) d->textViewDidBeginEditing(s);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidBeginEditingNotification",
                                                 static_cast<const View*>(this), s);
  Keyboard::textInputDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto s = self();
  // A forced resignation skips the question, as the delegate has no say in it, but the notices
  // that editing ended still go out below.
  if (!isForcedResign()) {
    if (auto d = textViewDelegate(); d && s && !d->textViewShouldEndEditing(s)) return false;
  }
  if (!Responder::resignFirstResponder()) return false;
  editor_.sleep();
  // An unfinished composition is dropped, not inserted. It took up room in the layout, so the
  // content is measured again without it.
  if (!editor_.markedText().empty()) {
    editor_.setMarkedText({});
    updateContentSize();
  }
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
  // Remembers whether the touch began during editing. If not, its end is what begins editing, and
  // the caret is not placed by it.
  selecting_ = isFirstResponder() && !touches.empty();
  if (!selecting_) return;
  tapCount_ = touches.anyObject().tapCount;
  const std::size_t at = caretIndexAtPoint(touches.anyObject().locationInView(this));
  if (tapCount_ == 2) {
    editor_.selectWordAt(at);
  } else if (tapCount_ >= 3) {
    editor_.selectLineAt(at);
  } else {
    editor_.select(at, at);
  }
  editor_.wake();
}

void TextView::touchesMovedWithEvent(const TouchSet& touches, const Event*) {
  if (!selecting_ || !isFirstResponder() || touches.empty()) return;
  const std::size_t at = caretIndexAtPoint(touches.anyObject().locationInView(this));
  // The tap count goes along so that the model can tell a drag after a double or triple tap from a
  // plain one.
  if (!editor_.dragTo(at, tapCount_)) return;
  editor_.wake();
  // Dragged past the top or the bottom, the text follows.
  scrollCaretIntoView();
}

void TextView::touchesEndedWithEvent(const TouchSet& touches, const Event* event) {
  if (std::exchange(selecting_, false)) {
    touchesMovedWithEvent(touches, event);
    return;
  }
  // The touch began before the view was being edited, so this is the tap that starts it.
  becomeFirstResponder();
}

void TextView::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  selecting_ = false;
}

bool TextView::editorShouldReplace(Range range, const std::string& text) {
  auto s = self();
  auto d = textViewDelegate();
  // With no delegate, or no shared owner to pass to it, the change is allowed.
  return !d || !s || d->textViewShouldChangeTextInRangeReplacementText(s, range, text);
}

void TextView::editorDidChange() {
  auto protector = self();
  // The runs describe the text before the edit, so after any accepted edit the whole text is
  // plain.
  attributedText_.reset();
  // The size must come before the scroll, which limits the offset by the content height: a line
  // just added at the end could not be reached under the old one.
  updateContentSize();
  scrollCaretIntoView();
  textDidChange();
  if (auto d = textViewDelegate(); d && protector) d->textViewDidChange(protector);
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification",
                                                 static_cast<const View*>(this), protector);
}

bool TextView::edit(const std::function<bool()>& change) {
  if (!isFirstResponder()) return false;
  auto protector = self();
  // Every key shows the caret, whether it changes the text or not.
  editor_.wake();
  return change();
}

// Feeds the text in one character at a time, so the delegate judges each alone and a return in the
// middle reaches it as a plain "\n". Refusing one character does not stop the rest, but if a
// callback ends the editing, edit turns the remaining ones away.
bool TextView::insertText(const std::string& text) {
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8CharacterLength(text, i);
    // The edit stands before the "or": the other way round, the first success would skip all later
    // characters.
    changed = edit([&] { return editor_.insert(text.substr(i, n)); }) || changed;
    i += n;
  }
  return changed;
}

bool TextView::deleteBackward() {
  return edit([this] { return editor_.deleteBackward(); });
}

bool TextView::deleteForward() {
  return edit([this] { return editor_.deleteForward(); });
}

bool TextView::deleteWordBackward() {
  return edit([this] { return editor_.deleteWordBackward(); });
}

bool TextView::deleteWordForward() {
  return edit([this] { return editor_.deleteWordForward(); });
}

bool TextView::undo() {
  return edit([this] { return editor_.undo(); });
}

bool TextView::redo() {
  return edit([this] { return editor_.redo(); });
}

bool TextView::replaceCharactersInRange(Range range, const std::string& text) {
  return edit([&] {
    // A key or a composition's one character at the caret is typing; anything more is a step alone.
    const bool typed = range == editor_.selectedRange() && nextCaretPosition(text, 0) == utf16Length(text);
    return editor_.replace(range, text, typed ? TextEditor::Change::typing : TextEditor::Change::other);
  });
}

std::optional<Range> TextView::editorLineAt(std::size_t unit, bool trailing) const {
  // An empty text counts as one empty line at position 0.
  if (text().empty()) return Range{};
  return textLayout().lineAt(unit, trailing);
}

std::optional<std::pair<std::size_t, bool>> TextView::editorPositionOnNextLine(std::size_t unit,
                                                                               bool trailing, bool down,
                                                                               double& across) const {
  if (text().empty()) return std::nullopt;
  return textLayout().positionOnNextLine(unit, trailing, down, across);
}

std::string TextView::displayedText() const {
  if (editor_.markedText().empty()) return text();
  // The zero length makes this an insertion, so selected text stays visible beside the
  // composition: "abcd" with "bc" selected and "x" being composed shows "axbcd".
  return utf16Replace(text(), Range{editor_.selectedRange().location, 0}, editor_.markedText());
}

// The composition stands at the selection's start, whichever end the caret is; while it shows, the
// caret is after it, where its next letter goes.
std::size_t TextView::displayedCaret() const {
  if (editor_.markedText().empty()) return editor_.caret();
  return editor_.selectedRange().location + utf16Length(editor_.markedText());
}

Rect TextView::caretRectAt(std::size_t displayed, bool trailing) const {
  const Rect text = textRect();
  // The trailing flag belongs to the caret in the stored text and means nothing for a position
  // shifted by a composition.
  const Rect caret = textLayout().caretRect(displayed, trailing && editor_.markedText().empty());
  // Where the layout gives no height, the font's line height keeps the caret visible.
  const double height = caret.height() > 0 ? caret.height() : TextMeasure::lineHeight(font_);
  return Rect(text.x() + caret.x(), text.y() + caret.y(), 0, height);
}

// Expects from to be no later than to, as both callers pass them; otherwise widths would come out
// negative.
std::vector<Rect> TextView::rectsBetween(std::size_t from, std::size_t to) const {
  const Rect a = caretRectAt(from, false), b = caretRectAt(to, false);
  // Carets in one line overlap, though each is as high as its own run's font (Latin letters beside
  // Chinese ones stand lower and shorter): one piece, as high as both.
  if (b.minY() < a.maxY() - 0.5 && a.minY() < b.maxY() - 0.5 &&
      std::abs(a.midY() - b.midY()) < 0.5 * std::min(a.height(), b.height())) {
    // A caret from 10 to 24 beside one from 12 to 23 overlaps it, and their middles, 17 and 17.5,
    // lie closer than half the smaller height, so one rect from 10 to 24 covers both.
    const double top = std::min(a.minY(), b.minY());
    return {Rect(a.x(), top, b.x() - a.x(), std::max(a.maxY(), b.maxY()) - top)};
  }
  // Across lines: the rest of the first, the lines between whole, the start of the last.
  const Rect text = textRect();
  std::vector<Rect> rects{Rect(a.x(), a.y(), text.maxX() - a.x(), a.height())};
  if (b.y() > a.maxY() + 0.5) rects.emplace_back(text.x(), a.maxY(), text.width(), b.y() - a.maxY());
  rects.emplace_back(text.x(), b.y(), b.x() - text.x(), b.height());
  return rects;
}

bool TextView::isShowingCaret() const {
  return isFirstResponder() && editor_.isCaretOn() && !editor_.hasSelection();
}

// Unlike isShowingCaret, this ignores the blink, so the place of a caret that has just gone out
// can still be repainted. The 2-point bar is centred on the position: x 40 gives 39 to 41.
Rect TextView::caretRect() const {
  if (!isFirstResponder()) return Rect();
  const Rect at = caretRectAt(displayedCaret(), editor_.isCaretTrailing());
  return Rect(at.x() - 1, at.y(), 2, at.height());
}

std::vector<Rect> TextView::selectionRects() const {
  if (!isFirstResponder() || !editor_.hasSelection()) return {};
  const Range range = editor_.selectedRange();
  // After what an input method composes at its start.
  const std::size_t marked = utf16Length(editor_.markedText());
  // With units 2 to 5 selected and 2 units being composed, the selection is displayed from 4 to 7.
  return rectsBetween(range.location + marked, range.end() + marked);
}

std::vector<Rect> TextView::markedTextRects() const {
  if (!isFirstResponder() || editor_.markedText().empty()) return {};
  const std::size_t at = editor_.selectedRange().location;
  return rectsBetween(at, at + utf16Length(editor_.markedText()));
}

std::size_t TextView::caretIndexAtPoint(Point point) const {
  const Rect text = textRect();
  const std::size_t shown = textLayout().caretIndexAtPoint({point.x - text.x(), point.y - text.y()});
  // Inside the composing text, the caret stays where it composes; after it, back by its length.
  const std::size_t caret = editor_.selectedRange().location;
  const std::size_t marked = utf16Length(editor_.markedText());
  if (shown <= caret) return shown;
  // With the selection starting at 4 and 3 units composed, displayed position 6 falls inside the
  // composition and gives 4, while 9 lies past it and gives 6.
  return shown <= caret + marked ? caret : shown - marked;
}

void TextView::setSelectedRange(Range range) {
  // Kept even when the view is not being edited, though becomeFirstResponder later moves the caret
  // to the end.
  editor_.setSelectedRange(range);
  if (isFirstResponder()) {
    editor_.wake();
    scrollCaretIntoView();
  }
}

bool TextView::moveCaret(TextEditor::Motion motion, bool extend) {
  if (!isFirstResponder()) return false;
  editor_.wake();
  const bool moved = editor_.move(motion, extend);
  // Done even if the caret could not move, so a key brings back a caret that was scrolled out of
  // view.
  scrollCaretIntoView();
  return moved;
}

bool TextView::selectAll() {
  if (!isFirstResponder()) return false;
  // No scrolling follows: the view stays at the part being read.
  editor_.selectAll();
  editor_.wake();
  return true;
}

std::optional<std::string> TextView::copyableText() const {
  if (!isFirstResponder() || !editor_.hasSelection()) return std::nullopt;
  return utf16Substring(text(), editor_.selectedRange());
}

void TextView::setMarkedText(const std::string& text) {
  // Ending a composition that is not there changes nothing.
  if (!isFirstResponder() || (text.empty() && editor_.markedText().empty())) return;
  editor_.setMarkedText(text);
  editor_.wake();
  // The stored text is the same, but the composition may wrap onto another line, so the size and
  // then the scroll position follow it.
  updateContentSize();
  scrollCaretIntoView();
}

// Scrolls by the least that shows the caret's line together with the inset. In a view 100 high at
// offset 0, a caret from 120 to 134 with a bottom inset of 8 needs its bottom at 142, so the
// offset becomes 42.
void TextView::scrollCaretIntoView() {
  const Rect caret = caretRectAt(displayedCaret(), editor_.isCaretTrailing());
  const double top = caret.minY() - textContainerInset_.top;
  // Rounded as the content size is, so the last line scrolls fully into view.
  const double bottom = std::ceil(caret.maxY() + textContainerInset_.bottom) - bounds().height();
  double y = contentOffset().y;
  if (y > top) y = top;
  // Tested last, so the bottom of the line wins when the view is too low to show the line with
  // both insets.
  if (y < bottom) y = bottom;
  // The inner max keeps the upper limit from falling below 0 when the content is shorter than the
  // view, which std::clamp does not allow.
  y = std::clamp(y, 0.0, std::max(0.0, contentSize().height - bounds().height()));
  if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

unsigned TextView::defaultAccessibilityTraits() const {
  return AccessibilityTrait::textEntry | (isEditable() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
