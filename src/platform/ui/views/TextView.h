#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TextInputSupport.h"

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
class TextView : public ScrollView, public TextInputSupport {
 public:
  static std::shared_ptr<TextView> create(Rect frame = {});
  explicit TextView(Rect frame = {});

  const std::string& text() const override { return editor_.text(); }
  // Drops what an input method was composing and the undo history.
  virtual void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& c) {
    textColor_ = c;
    markDamaged();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) {
    alignment_ = a;
    markDamaged();
  }
  bool isEditable() const { return editable_; }
  void setEditable(bool e);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool s) { selectable_ = s; }
  EdgeInsets textContainerInset() const { return textContainerInset_; }
  void setTextContainerInset(const EdgeInsets& e);
  KeyboardType keyboardType() const override { return keyboardType_; }
  void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
  ReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }

  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
  bool isEditing() const { return isFirstResponder(); }

  // Typing, deleting, undo, the caret and the selection are the text input's (TextInputSupport): only
  // while the view is edited. The return key types a line break.
  bool pressReturnKey() override { return insertText("\n"); }
  bool isSingleLine() const override { return false; }
  TextInputAppearance appearance() const override;
  View& textInputView() override { return *this; }
  const View& textInputView() const override { return *this; }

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
  TextInput* textInput() override { return this; }
  const TextInput* textInput() const override { return this; }
  std::vector<std::string> shownTexts() const override { return shownTextEntries(); }
  void paintContent(ContentPainter& painter) const override { painter.paintTextInput(*this); }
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
  Rect caretRectAtShown(std::size_t shown, bool trailing) const override;
  std::size_t shownIndexAtPoint(Point point) const override;
  std::pair<std::size_t, bool> shownPositionAtPoint(Point point) const override;
  Rect textArea() const override { return textRect(); }
  // The caret kept in view, and the content as high as the text with what is composed in it.
  void caretMoved() override;
  // A change repaints from the line above the caret or the selection, before or after it, to the bottom:
  // the lines above it stay as they were.
  void shownWillChange() override;
  void shownDidChange() override;

 private:
  std::shared_ptr<TextView> self();
  // The model's questions: the delegate decides each change; the lines are the laid-out text's.
  bool editorShouldReplace(Range range, const std::string& text) override;
  void editorDidChange() override;
  std::optional<Range> editorLineAt(std::size_t unit, bool trailing) const override;
  std::optional<std::pair<std::size_t, bool>> editorPositionOnNextLine(std::size_t unit, bool trailing,
                                                                       bool down,
                                                                       double& across) const override;
  void updateContentSize();
  // The width the text wraps at in a view `width` points wide.
  double textWidth(double width) const;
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
  mutable TextLayout layout_;
  std::optional<DamageBelow> damageBelow_;
  int shownChanges_ = 0;
};

}  // namespace ui
