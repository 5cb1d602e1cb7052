#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMeasure.h"

namespace ui {

class TextView;

class TextViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(const std::shared_ptr<TextView>& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidBeginEditing(const std::shared_ptr<TextView>& textView) { (void)textView; }
  virtual bool textViewShouldEndEditing(const std::shared_ptr<TextView>& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidEndEditing(const std::shared_ptr<TextView>& textView) { (void)textView; }
  // `range` is in UTF-16 units; the return key arrives as "\n".
  virtual bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<TextView>& textView,
                                                              Range range, const std::string& text) {
    (void)textView;
    (void)range;
    (void)text;
    return true;
  }
  virtual void textViewDidChange(const std::shared_ptr<TextView>& textView) { (void)textView; }
  virtual void textViewDidChangeSelection(const std::shared_ptr<TextView>& textView) { (void)textView; }
};

// Multi-line text, editable or not. Typing asks the delegate, then tells it of the change and posts
// "UITextViewTextDidChangeNotification"; text set in code tells nobody but textDidChange, the hook that
// subclasses with a placeholder use. Editing begins with the caret at the end; a tap in the text being
// edited puts it there, a double tap selects a word and a triple tap the line, and typing, deleting,
// pastes and undo act at it through its editing model, the caret kept in view.
class TextView : public ScrollView, private TextEditor::Client {
 public:
  static std::shared_ptr<TextView> create(Rect frame = {});
  explicit TextView(Rect frame = {});

  const std::string& text() const { return editor_.text(); }
  // Drops what an input method was composing and the undo history.
  virtual void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool s) { selectable_ = s; }
  EdgeInsets textContainerInset() const { return textContainerInset_; }
  void setTextContainerInset(const EdgeInsets& e);
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }

  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
  bool isEditing() const { return isFirstResponder(); }

  // Typing at the caret (over the selection); only the first responder takes keys. Return whether the
  // text changed.
  bool insertText(const std::string& text);
  bool deleteBackward();
  bool deleteForward();
  bool replaceCharactersInRange(Range range, const std::string& text);
  // As a text field's.
  bool deleteWordBackward();
  bool deleteWordForward();
  bool undo();
  bool redo();
  // The next change (a paste, however short) and what follows it are undo steps of their own.
  void endTypingRun() { editor_.endTypingRun(); }

  // The caret and selection, in UTF-16 units of the text, as a text field has them.
  Range selectedRange() const { return editor_.selectedRange(); }
  void setSelectedRange(Range range);
  bool moveCaret(TextEditor::Motion motion, bool extend = false);
  bool selectAll();
  std::optional<std::string> copyableText() const;
  const std::string& markedText() const { return editor_.markedText(); }
  void setMarkedText(const std::string& text);
  // The caret position nearest a point of the view's content.
  std::size_t caretIndexAtPoint(Point point) const;
  const TextEditor& editor() const { return editor_; }
  // In the content's coordinates, as a text field's.
  Rect caretRect() const;
  bool isShowingCaret() const;
  // The text with what the input method composes at the caret: what is laid out.
  std::string displayedText() const;
  std::vector<Rect> selectionRects() const;
  std::vector<Rect> markedTextRects() const;

  // The style the text is laid out with, and where (inside the text container insets, at the top of the
  // content).
  TextStyle textStyle() const;
  Rect textRect() const;
  // The displayed text laid out paragraph by paragraph in that style: brought up to date on each call,
  // which lays out again only the paragraphs that changed since the last.
  const TextLayout& textLayout() const;

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isTextInput() const override { return true; }
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;
  // While it is edited, a drag in it selects rather than scrolls.
  bool selectsWithDrags() const override { return isFirstResponder(); }

  // Accessibility: what a reader says of it.
  bool isAccessibilityElementByDefault() const override { return true; }
  std::optional<std::string> defaultAccessibilityValue() const override { return text(); }
  unsigned defaultAccessibilityTraits() const override;

 protected:
  // After every change of the text, typed or set.
  virtual void textDidChange() {}

 private:
  std::shared_ptr<TextView> self();
  // The model's questions: the delegate decides each change; the lines are the laid-out text's.
  bool editorShouldReplace(Range range, const std::string& text) override;
  void editorDidChange() override;
  std::optional<Range> editorLineAt(std::size_t unit, bool trailing) const override;
  std::optional<std::pair<std::size_t, bool>> editorPositionOnNextLine(std::size_t unit, bool trailing,
                                                                       bool down,
                                                                       double& across) const override;
  // Only while editing, the view kept while its delegate hears of it.
  bool edit(const std::function<bool()>& change);
  // Where the caret stands in the displayed text, and whether at the end of the line a wrap ends.
  std::size_t displayedCaret() const;
  Rect caretRectAt(std::size_t displayed, bool trailing) const;
  void updateContentSize();
  // The width the text wraps at in a view `width` points wide.
  double textWidth(double width) const;
  // The lines' pieces from one caret position of the displayed text to another.
  std::vector<Rect> rectsBetween(std::size_t from, std::size_t to) const;
  void scrollCaretIntoView();

  std::optional<AttributedString> attributedText_;
  Font font_ = Font::systemFontOfSize(12);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::left;
  bool editable_ = true;
  bool selectable_ = true;
  EdgeInsets textContainerInset_{8, 0, 8, 0};
  KeyboardType keyboardType_ = KeyboardType::defaultType;
  ReturnKeyType returnKeyType_ = ReturnKeyType::defaultType;
  std::weak_ptr<TextViewDelegate> textDelegate_;
  TextEditor editor_{this};
  mutable TextLayout layout_;
  bool selecting_ = false;  // a touch that began in the text being edited
  int tapCount_ = 1;        // its taps in a row
};

}  // namespace ui
