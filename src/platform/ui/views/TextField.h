#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/TextInputSupport.h"

namespace ui {

class TextField;

enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidBeginEditing(const std::shared_ptr<TextField>& textField) { (void)textField; }
  virtual bool textFieldShouldEndEditing(const std::shared_ptr<TextField>& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidEndEditing(const std::shared_ptr<TextField>& textField) { (void)textField; }
  // `range` is in UTF-16 units of the current text.
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(
      const std::shared_ptr<TextField>& textField, Range range, const std::string& string) {
    (void)textField;
    (void)range;
    (void)string;
    return true;
  }
  virtual bool textFieldShouldClear(const std::shared_ptr<TextField>& textField) {
    (void)textField;
    return true;
  }
  virtual bool textFieldShouldReturn(const std::shared_ptr<TextField>& textField) {
    (void)textField;
    return true;
  }
};

// One line of editable text. Setting the text in code sends nothing; typing (insertText, deleteBackward,
// the clear button) asks the delegate, then sends editing-changed and posts
// "UITextFieldTextDidChangeNotification" with the field as sender and object. A tap makes it first
// responder, which brings up the keyboard with the caret at the end of the text; a tap in the text being
// edited puts the caret there, a double tap selects a word and a triple tap all, and a drag selects.
// Typing, deleting, pastes and undo act at the caret (over the selection) through its editing model,
// with the delegate asked about the real range.
class TextField : public Control, public TextInputSupport {
 public:
  // The most a field holds, in UTF-16 units: the longest entry a form asks for (an address, a company's
  // name) several times over. A link, an answer or a paste brings at most this much; the rest is dropped.
  static constexpr std::size_t kMaximumLength = 256;

  static std::shared_ptr<TextField> create(Rect frame = {});
  explicit TextField(Rect frame = {});

  const std::string& text() const override { return editor_.text(); }
  // Drops what an input method was composing and the undo history.
  virtual void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  // The placeholder with attributes (its colour); the plain placeholder follows its text.
  const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> p);
  const Font& font() const { return font_; }
  void setFont(const Font& font) {
    font_ = font;
    markDamaged();
  }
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
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) {
    borderStyle_ = s;
    markDamaged();
  }
  const std::shared_ptr<Image>& background() const { return background_; }
  void setBackground(std::shared_ptr<Image> image) {
    background_ = std::move(image);
    markDamaged();
  }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
  void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSizeToFitWidth_ = a; }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double s) { minimumFontSize_ = s; }

  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode m);
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool c) { clearsOnBeginEditing_ = c; }
  // The left and right views are subviews while set, shown by their modes.
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode m);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode m);

  KeyboardType keyboardType() const override { return keyboardType_; }
  void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
  ReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
  // Switchable at any time; only what is shown changes.
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s);
  // Whether the field ever was secure: a password shown by its eye is still a password, and no
  // clipboard gets it.
  bool isPasswordField() const override { return password_; }
  bool isSingleLine() const override { return true; }
  std::size_t maximumLength() const override { return kMaximumLength; }
  bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
  void setEnablesReturnKeyAutomatically(bool e) { enablesReturnKeyAutomatically_ = e; }
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
  const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { inputAccessoryView_ = std::move(v); }

  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }

  // Typing, deleting, undo, the caret and the selection are the text input's (TextInputSupport): only
  // while the field is edited, and keys its keyboard type lacks are not typed.
  // The clear button: asks the delegate, empties the text.
  bool tapClearButton();
  // The return key: asks the delegate, then sends editing-did-end-on-exit.
  void tapReturnKey();
  bool pressReturnKey() override;
  bool isEditingText() const override { return editing_; }
  std::optional<std::string> shownPlaceholder() const override;
  TextInputAppearance appearance() const override;
  View& textInputView() override { return *this; }
  const View& textInputView() const override { return *this; }

  // What is painted: the text, or one bullet per character in secure entry; while editing with an input
  // method composing, its text at the caret.
  std::string displayedText() const override { return TextInputSupport::displayedText(); }
  // The start of the displayed text that one line `width` points wide can show at most: painting shapes
  // only that much, whatever the text's length. While editing, all of it, which the field's bound keeps
  // short: the caret may be anywhere in it.
  std::string displayedTextForWidth(double width) const;
  // Whether the text is being edited and is wider than the rectangle it is painted in, so it scrolls to
  // keep the caret in view.
  bool isScrollingText() const;
  // Where the displayed text is laid out: the current text rectangle, or while it scrolls, a rectangle
  // as wide as the text that sticks out of the text rectangle (and is clipped to it) as far as the caret
  // needs to stay in view.
  Rect displayedTextRect() const;
  // Where the selection and the composing text show; empty rectangles when they do not.
  Rect selectionRect() const;
  Rect markedTextRect() const;
  bool isShowingPlaceholder() const { return text().empty() && editor_.markedText().empty(); }
  bool isShowingClearButton() const;
  bool isShowingLeftView() const;
  bool isShowingRightView() const;

  // Geometry hooks that subclasses may override, as on the platform.
  virtual Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
  virtual Rect leftViewRectForBounds(const Rect& bounds) const;
  virtual Rect rightViewRectForBounds(const Rect& bounds) const;
  // The rectangle the text (or placeholder) is painted in now.
  Rect currentTextRect() const;

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // Accessibility: what a reader says of it.
  // The label beside it or its placeholder names it; a secure field gives no value at all.
  bool isAccessibilityElementByDefault() const override { return true; }
  std::string defaultAccessibilityLabel() const override;
  std::string defaultAccessibilityHint() const override;
  std::optional<std::string> defaultAccessibilityValue() const override;
  unsigned defaultAccessibilityTraits() const override;
  bool isTextInput() const override { return true; }
  TextInput* textInput() override { return this; }
  const TextInput* textInput() const override { return this; }
  std::vector<std::string> shownTexts() const override { return shownTextEntries(); }
  void paintContent(ContentPainter& painter) const override { painter.paintTextInput(*this); }
  bool blocksAncestorTaps() const override { return false; }
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;

 protected:
  void touchUpInsideAt(Point point) override;
  // A field's line is all of it; secure entry shows one bullet of one unit for each character.
  bool acceptsTypedCharacter(char32_t character) const override;
  std::string masked(std::string shown) const override;
  std::size_t shownUnitsOf(std::size_t units) const override;
  std::size_t unitsOfShown(std::size_t shown) const override;
  std::size_t shownLength(const std::string& composition) const override;
  Rect caretRectAtShown(std::size_t shown, bool trailing) const override;
  std::size_t shownIndexAtPoint(Point point) const override;
  Rect textArea() const override { return currentTextRect(); }
  Rect caretAt(Rect place) const override;
  void selectLineAt(std::size_t) override { editor_.selectAll(); }
  // A field is one line: a change repaints all of it.
  void shownWillChange() override { markDamaged(); }
  void shownDidChange() override { markDamaged(); }

 private:
  std::shared_ptr<TextField> self();
  bool shows(TextFieldViewMode mode) const;
  // The model's questions: the delegate decides each change, and the field tells of it.
  bool editorShouldReplace(Range range, const std::string& text) override;
  void editorDidChange() override;
  void textDidChange();
  // The displayed text laid out on one line from the origin, its line breaks as blanks.
  const TextLayout& displayedLayout() const;
  // Where the displayed text's line starts and its top, in the field's coordinates.
  Point displayedTextOrigin() const;

  std::string placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::left;
  TextBorderStyle borderStyle_ = TextBorderStyle::none;
  std::shared_ptr<Image> background_;
  bool adjustsFontSizeToFitWidth_ = false;
  double minimumFontSize_ = 0;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::never;
  bool clearsOnBeginEditing_ = false;
  std::shared_ptr<View> leftView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::never;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::never;
  KeyboardType keyboardType_ = KeyboardType::defaultType;
  ReturnKeyType returnKeyType_ = ReturnKeyType::defaultType;
  bool secure_ = false;
  bool password_ = false;
  bool enablesReturnKeyAutomatically_ = false;
  std::shared_ptr<View> inputView_;
  std::shared_ptr<View> inputAccessoryView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  mutable TextLayout layout_;
  // How far the text being edited is scrolled left, in points; kept between edits so the caret moves
  // through the text before it scrolls.
  mutable double scroll_ = 0;
  bool clearing_ = false;  // the clear button is emptying the text
};

}  // namespace ui
