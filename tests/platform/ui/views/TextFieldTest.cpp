/*
 * Exercises a TextField through the paths that change it: typed keys, taps and drags, text set
 * from code, pastes, undo and input-method composition. What the person does passes through the
 * field's delegate, played here by LimitDelegate, and raises change events, while text set from
 * code does neither. A field must be in a window and enabled to become first responder, so tests
 * add it to root_ before they edit. Ranges and limits count UTF-16 units, whereas carets and
 * secure bullets step by whole characters. Geometry is checked against rectangles the field itself
 * reports, so few expectations depend on glyph widths.
 */
#include "platform/ui/views/TextField.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

namespace ui {
namespace {

// Keeps at most `limit` characters, as the phone-number fields do, and logs what it was asked.
class LimitDelegate : public TextFieldDelegate {
 public:
  // The limit is in UTF-16 units, so an emoji made of two units uses up two.
  explicit LimitDelegate(std::size_t limit) : limit_(limit) {}
  bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<TextField>& field,
                                                               Range range,
                                                               const std::string& string) override {
    // Logged as "location,length:replacement" before the decision, so refused changes show up in
    // asked too.
    asked.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" + string);
    // Works out the length the text would have: what is there, less the replaced range, plus what
    // comes in. With "138" and a limit of 3, a further "0" gives 3 - 0 + 1 = 4 and is refused. The
    // range must lie within the text, or the unsigned subtraction would wrap.
    return utf16Length(field->text()) - range.length + utf16Length(string) <= limit_;
  }
  // Consulted when editing is about to end; a forced endEditing goes ahead whatever it answers.
  bool textFieldShouldEndEditing(const std::shared_ptr<TextField>&) override { return allowEnd; }
  bool textFieldShouldReturn(const std::shared_ptr<TextField>& field) override {
    ++returns;
    // Return ends editing here, in the delegate, so a test can see that the key really came
    // through it.
    field->resignFirstResponder();
    return true;
  }
  std::vector<std::string> asked;
  bool allowEnd = true;
  int returns = 0;

 private:
  std::size_t limit_;
};

class TextFieldTest : public testing::UiTest {
 protected:
  // Adding the field to root_ puts it in a window, without which becomeFirstResponder fails.
  std::shared_ptr<TextField> addField(Rect frame) {
    auto field = TextField::create(frame);
    root_->addSubview(field);
    return field;
  }
};

TEST_F(TextFieldTest, TypingAsksTheDelegatePerKeyAndRefusedKeysLeaveNoTrace) {
  auto field = addField(Rect(0, 0, 200, 40));
  auto delegate = std::make_shared<LimitDelegate>(3);
  field->setDelegate(delegate);
  int changed = 0;
  int notified = 0;
  field->addAction([&](Control&) { ++changed; }, ControlEvents::editingChanged);
  auto observer = base::NotificationCenter::defaultCenter().observe(
      "UITextFieldTextDidChangeNotification", [&](const base::Notification&) { ++notified; },
      static_cast<const View*>(field.get()));

  ASSERT_TRUE(field->becomeFirstResponder());
  // The string is taken one character at a time: three keys pass and the fourth, asked as "3,0:0",
  // is refused and raises neither the event nor the notification.
  field->insertText("1380");
  EXPECT_EQ(field->text(), "138");
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"0,0:1", "1,0:3", "2,0:8", "3,0:0"}));
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(field->deleteBackward());
  // A backspace is asked as replacing the one character before the caret with nothing.
  EXPECT_EQ(delegate->asked.back(), "2,1:");
  EXPECT_EQ(field->text(), "13");
  // Text set in code tells nobody.
  field->setText("999");
  // Three accepted keys and one delete make four; setText adds none.
  EXPECT_EQ(changed, 4);
  EXPECT_EQ(notified, 4);
}

TEST_F(TextFieldTest, OnlyTheFirstResponderTakesKeysAndNumberPadsTypeDigitsOnly) {
  auto field = addField(Rect(0, 0, 200, 40));
  EXPECT_FALSE(field->insertText("1"));
  EXPECT_EQ(field->text(), "");
  field->setKeyboardType(KeyboardType::numberPad);
  field->becomeFirstResponder();
  // Characters that are not digits are dropped one by one, and the rest of the string still goes
  // in.
  field->insertText("1a3-8");
  EXPECT_EQ(field->text(), "138");
}

TEST_F(TextFieldTest, SecureEntrySwitchedAtRunTimeChangesOnlyWhatIsShown) {
  auto field = addField(Rect(0, 0, 200, 40));
  field->becomeFirstResponder();
  field->insertText("pa密s");
  EXPECT_EQ(field->displayedText(), "pa密s");
  field->setSecureTextEntry(true);
  // One bullet for each character, not for each byte: the Chinese character takes three bytes in
  // UTF-8 but shows as one bullet.
  EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(field->text(), "pa密s");
  // Typed while the bullets show, this character must be there when the plain text comes back.
  field->insertText("1");
  field->setSecureTextEntry(false);
  EXPECT_EQ(field->displayedText(), "pa密s1");
}

TEST_F(TextFieldTest, BecomingFirstResponderNeedsAWindowAndAnEnabledField) {
  // Never added to a view, this field has no window and so cannot take the keyboard.
  auto loose = TextField::create(Rect(0, 0, 100, 30));
  EXPECT_FALSE(loose->becomeFirstResponder());
  auto field = addField(Rect(0, 0, 100, 30));
  field->setEnabled(false);
  EXPECT_FALSE(field->becomeFirstResponder());
  field->setEnabled(true);
  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->isEditing());
  // Leaving the window resigns.
  field->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, TapsMoveTheFirstResponderAndEndEditingResignsIt) {
  auto name = addField(Rect(0, 0, 320, 45));
  auto pass = addField(Rect(0, 46, 320, 45));
  std::vector<std::string> log;
  name->addAction([&](Control&) { log.push_back("name begin"); }, ControlEvents::editingDidBegin);
  name->addAction([&](Control&) { log.push_back("name end"); }, ControlEvents::editingDidEnd);
  pass->addAction([&](Control&) { log.push_back("pass begin"); }, ControlEvents::editingDidBegin);
  EXPECT_EQ(sendTap(root_, {50, 20}), name);
  EXPECT_TRUE(name->isFirstResponder());
  advance(1);
  // y = 60 falls in the second field, which covers 46..91. The first field has to finish editing
  // before the second begins, as the log below shows.
  sendTap(root_, {50, 60});
  EXPECT_TRUE(pass->isFirstResponder());
  EXPECT_EQ(log, (std::vector<std::string>{"name begin", "name end", "pass begin"}));
  EXPECT_EQ(root_->findFirstResponder(), pass);
  // Asked of the root, it finds and resigns whichever field inside it is being edited.
  EXPECT_TRUE(root_->endEditing(true));
  EXPECT_EQ(root_->findFirstResponder(), nullptr);
}

TEST_F(TextFieldTest, ADelegateMayRefuseToEndEditingUnlessForced) {
  auto field = addField(Rect(0, 0, 100, 30));
  auto delegate = std::make_shared<LimitDelegate>(10);
  delegate->allowEnd = false;
  field->setDelegate(delegate);
  field->becomeFirstResponder();
  // Without force the delegate's refusal stands and the field keeps the keyboard; with force it is
  // overruled.
  EXPECT_FALSE(root_->endEditing(false));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(root_->endEditing(true));
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, KeyboardShowsOnceAcrossFieldsAndHidesWhenEditingEnds) {
  auto a = addField(Rect(0, 0, 100, 30));
  auto b = addField(Rect(0, 40, 100, 30));
  std::vector<std::string> log;
  auto& center = base::NotificationCenter::defaultCenter();
  auto shown = center.observe("UIKeyboardWillShowNotification", [&](const base::Notification& n) {
    // Logs the second number of the keyboard's end frame. std::to_string writes a double with six
    // decimals, hence "352.000000" in the expected log.
    log.push_back("show " + std::to_string(n.userInfo()["UIKeyboardFrameEndUserInfoKey"][1].get<double>()));
  });
  auto hidden = center.observe("UIKeyboardWillHideNotification",
                               [&](const base::Notification&) { log.push_back("hide"); });
  a->becomeFirstResponder();
  // Moving straight from one field to the other announces the keyboard a second time, but no hide
  // may come between the two.
  b->becomeFirstResponder();
  EXPECT_TRUE(Keyboard::isVisible());
  root_->endEditing(true);
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"show 352.000000", "show 352.000000", "hide"}));
}

TEST_F(TextFieldTest, ClearButtonAndReturnKeyGoThroughTheDelegate) {
  auto field = addField(Rect(0, 0, 200, 40));
  auto delegate = std::make_shared<LimitDelegate>(20);
  field->setDelegate(delegate);
  field->setClearButtonMode(TextFieldViewMode::whileEditing);
  EXPECT_FALSE(field->isShowingClearButton());
  field->becomeFirstResponder();
  field->insertText("abc");
  EXPECT_TRUE(field->isShowingClearButton());
  // Counting starts after the typing, so the single event expected is the clear button's own.
  int changed = 0;
  field->addAction([&](Control&) { ++changed; }, ControlEvents::editingChanged);
  // A tap on the clear button clears the text.
  Rect clear = field->clearButtonRectForBounds(field->bounds());
  // The rectangle is in the field's coordinates; it serves as a point in root_ because the field
  // sits at the origin.
  sendTap(root_, clear.center());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(changed, 1);
  field->tapReturnKey();
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_FALSE(field->isFirstResponder());
}

// Overrides the geometry hooks with fixed places, so the test can tell whether layout asks the
// hooks or uses the side views' own 10 by 10 frames.
class InsetField : public TextField {
 public:
  using TextField::TextField;
  Rect leftViewRectForBounds(const Rect&) const override { return Rect(20, 14, 18, 18); }
  Rect rightViewRectForBounds(const Rect& b) const override { return Rect(b.size.width - 35, 14, 20, 20); }
  // Starts from the base rectangle, which already makes room for the left view, and moves it 9
  // points to the right. The inset of zero changes nothing.
  Rect textRectForBounds(const Rect& b) const override {
    return TextField::textRectForBounds(b).offsetBy(9, 0).insetBy(0, 0);
  }
};

TEST_F(TextFieldTest, SideViewsFollowTheirModesAndTheGeometryHooks) {
  auto field = std::make_shared<InsetField>(Rect(0, 0, 280, 45));
  root_->addSubview(field);
  auto left = ImageView::create(Rect(0, 0, 10, 10));
  auto right = Button::create(Rect(0, 0, 10, 10));
  field->setLeftView(left);
  field->setRightView(right);
  field->setLeftViewMode(TextFieldViewMode::always);
  field->setRightViewMode(TextFieldViewMode::whileEditing);
  root_->layoutIfNeeded();
  EXPECT_EQ(left->frame(), Rect(20, 14, 18, 18));
  EXPECT_FALSE(left->isHidden());
  EXPECT_TRUE(right->isHidden());
  // The left view ends at 20 + 18 = 38, and the override adds its 9.
  EXPECT_EQ(field->currentTextRect().origin.x, 38 + 9);
  field->becomeFirstResponder();
  // Beginning to edit must bring out the right view by itself; root_ is not laid out again before
  // the check.
  EXPECT_FALSE(right->isHidden());
  EXPECT_EQ(right->frame(), Rect(245, 14, 20, 20));
  // A tap on the right button goes to the button, not to the field.
  int taps = 0;
  right->addAction([&](Control&) { ++taps; }, ControlEvents::touchUpInside);
  sendTap(root_, {250, 20});
  EXPECT_EQ(taps, 1);
  // Replacing a side view removes the old one.
  field->setLeftView(ImageView::create());
  EXPECT_EQ(left->superview(), nullptr);
}

TEST_F(TextFieldTest, ALinkAnAnswerOrAPasteBringsAtMostTheFieldsBound) {
  const std::size_t bound = TextField::kMaximumLength;
  const std::string code(400'000, '7');
  auto field = addField(Rect(0, 0, 200, 40));
  field->setText(code);
  EXPECT_EQ(field->text(), code.substr(0, bound));

  // A character of two UTF-16 units is kept whole or not at all.
  field->setText(std::string(bound - 1, 'a') + "\U0001F600");
  // The emoji needs two units where one is left, so it is dropped whole instead of being cut in
  // half.
  EXPECT_EQ(field->text(), std::string(bound - 1, 'a'));

  // A limit ten times the field's own never refuses anything here, so any cut seen below is the
  // field's doing.
  auto delegate = std::make_shared<LimitDelegate>(bound * 10);
  field->setDelegate(delegate);
  field->setText("ab");
  ASSERT_TRUE(field->becomeFirstResponder());
  // Two units are taken, so bound - 2 of the pasted digits fit. The cut is made before the
  // delegate is asked, and it is shown the shortened string.
  EXPECT_TRUE(field->replaceCharactersInRange(Range{2, 0}, code));
  EXPECT_EQ(field->text(), "ab" + code.substr(0, bound - 2));
  EXPECT_EQ(delegate->asked.back(), "2,0:" + code.substr(0, bound - 2)) << "the delegate sees what goes in";
  EXPECT_FALSE(field->insertText("9"));
  EXPECT_EQ(utf16Length(field->text()), bound);
  // A paste over a selection has the selection's room.
  EXPECT_TRUE(field->replaceCharactersInRange(Range{0, 2}, "xyz"));
  // Replacing two units in a full field leaves room for two, so "xyz" goes in as "xy".
  EXPECT_EQ(field->text(), "xy" + code.substr(0, bound - 2));
}

// Painting shapes only the start of the text that one line can show, and never less than fills it.
TEST_F(TextFieldTest, TheTextPaintedIsNoMoreThanTheLineCanShowAndStillFillsIt) {
  auto field = addField(Rect(0, 0, 200, 40));
  struct Case {
    const char* unit;
    double fontSize;
    bool secure;
  };
  // Narrow glyphs need many characters to fill a line and the wide one needs few, so an estimate
  // that suits one could fail the other. The secure case measures bullets instead of the digits.
  const Case cases[] = {
      {"i", 17, false}, {"l.", 12, false}, {"|", 9, false}, {"一", 17, false}, {"1", 14, true}};
  for (const auto& c : cases) {
    std::string text;
    while (text.size() < 1000) text += c.unit;
    field->setFont(Font::systemFontOfSize(c.fontSize));
    field->setSecureTextEntry(c.secure);
    field->setText(text);
    const double width = field->currentTextRect().width();
    const std::string shown = field->displayedTextForWidth(width);
    EXPECT_LT(utf16Length(shown), utf16Length(field->displayedText())) << c.unit;
    EXPECT_LE(utf16Length(shown), static_cast<std::size_t>(width / (c.fontSize * 0.1)) + 2) << c.unit;
    // What is painted must be wider than the line; a shorter piece would leave a gap at its end
    // although more text exists.
    EXPECT_GT(TextMeasure::sizeOfText(shown, field->font()).width, width) << c.unit << " fills the line";
  }
}

// The person types at the end of the text: a text wider than the field shows its end while it is edited,
// where what was typed last is, and its start again once the editing ends.
TEST_F(TextFieldTest, ATextWiderThanTheFieldShowsItsEndWhileItIsEdited) {
  auto field = addField(Rect(0, 0, 120, 40));
  const std::string digits = "1234567890123456789012345678901234567890";
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(field->insertText("12"));
  EXPECT_FALSE(field->isScrollingText()) << "a short text stays where it starts";
  EXPECT_EQ(field->displayedTextRect(), field->currentTextRect());
  // Sets the first 39 digits and types the fortieth, so the overflowing text is the whole of
  // digits and its last character came from a key.
  field->setText(digits.substr(0, 39));
  ASSERT_TRUE(field->insertText("0"));
  const Rect rect = field->currentTextRect();
  const std::string shown = field->displayedTextForWidth(rect.width());
  ASSERT_TRUE(field->isScrollingText());
  // While editing, the piece shown is cut from the end of the text; after the resign below it is
  // cut from the start.
  EXPECT_TRUE(digits.ends_with(shown)) << shown;
  EXPECT_GE(TextMeasure::sizeOfText(shown, field->font()).width, rect.width()) << "and fills the line";
  const Rect laidOut = field->displayedTextRect();
  EXPECT_DOUBLE_EQ(laidOut.maxX(), rect.maxX()) << "the last digit ends at the field's end";
  // With its right edge on the field's, the laid-out text runs out past the left edge, which is
  // where the hidden part lies.
  EXPECT_LT(laidOut.minX(), rect.minX());
  field->setSecureTextEntry(true);
  EXPECT_TRUE(field->isScrollingText()) << "bullets as digits";
  field->setSecureTextEntry(false);
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(field->isScrollingText());
  EXPECT_TRUE(digits.starts_with(field->displayedTextForWidth(rect.width())));
  EXPECT_EQ(field->displayedTextRect(), field->currentTextRect());
}

// A typo in the middle of a number is mended there: every key acts at the caret, and the form's delegate
// is asked about the real range.
TEST_F(TextFieldTest, KeysDeletesAndPastesActAtTheCaretAndTheDelegateSeesTheRealRange) {
  auto field = addField(Rect(0, 0, 200, 40));
  auto delegate = std::make_shared<LimitDelegate>(11);
  field->setDelegate(delegate);
  field->setKeyboardType(KeyboardType::phonePad);
  field->setText("1380000000");
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->selectedRange(), (Range{10, 0})) << "editing begins at the end";
  field->setSelectedRange(Range{3, 0});
  // The text grows from ten to eleven units, exactly the delegate's limit, so the next key is
  // refused although the caret stands in the middle.
  EXPECT_TRUE(field->insertText("8"));
  EXPECT_EQ(field->text(), "13880000000");
  EXPECT_EQ(delegate->asked.back(), "3,0:8");
  EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
  EXPECT_FALSE(field->insertText("9")) << "the form's own bound holds in the middle too";
  EXPECT_EQ(field->text(), "13880000000");
  EXPECT_TRUE(field->moveCaret(TextEditor::Motion::left));
  // The caret has gone from 4 to 3, so this removes the character at 2, the 8 just typed, and
  // leaves the caret at 2.
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(delegate->asked.back(), "2,1:");
  EXPECT_EQ(field->text(), "1380000000");
  // Removes the character after the caret, again the one at 2, so the delegate sees the same range
  // as for the backspace although another 8 goes.
  EXPECT_TRUE(field->deleteForward());
  EXPECT_EQ(delegate->asked.back(), "2,1:");
  EXPECT_EQ(field->text(), "130000000");
  // The second argument extends the selection instead of moving the caret: two steps from 2 select
  // two characters.
  EXPECT_TRUE(field->moveCaret(TextEditor::Motion::right, true));
  EXPECT_TRUE(field->moveCaret(TextEditor::Motion::right, true));
  EXPECT_EQ(field->selectedRange(), (Range{2, 2}));
  EXPECT_EQ(field->copyableText(), std::optional<std::string>("00"));
  // Replacing the selected "00" with "86" turns "130000000" into "138600000" and puts the caret at
  // 2 + 2 = 4.
  EXPECT_TRUE(field->replaceCharactersInRange(field->selectedRange(), "86"));
  EXPECT_EQ(field->text(), "138600000");
  EXPECT_EQ(field->selectedRange(), (Range{4, 0})) << "the caret goes after what came in";
  EXPECT_TRUE(field->moveCaret(TextEditor::Motion::home));
  EXPECT_FALSE(field->deleteBackward()) << "nothing before the caret";
  EXPECT_TRUE(field->selectAll());
  field->setSecureTextEntry(true);
  EXPECT_EQ(field->copyableText(), std::nullopt) << "a secure field's text never leaves it";
  field->setSecureTextEntry(false);
  // With everything selected, one delete empties the field.
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(field->moveCaret(TextEditor::Motion::end)) << "only the field being edited has a caret";
}

// A tap where a caret stands in the text puts the caret there again, in plain and secure fields, at
// every position and any alignment; the tap that begins editing leaves it at the end.
TEST_F(TextFieldTest, ATapInTheEditedTextPutsTheCaretWhereItLands) {
  struct Case {
    const char* text;
    bool secure;
    TextAlignment alignment;
  };
  // Between them the cases cover three alignments, plain and secure text, and characters of one
  // and two units.
  const Case cases[] = {{"13800000000", false, TextAlignment::left},
                        {"青岚贷 abc", false, TextAlignment::center},
                        {"a\U0001F600b密码", true, TextAlignment::right}};
  for (const auto& c : cases) {
    auto field = addField(Rect(0, 0, 300, 40));
    field->setText(c.text);
    field->setSecureTextEntry(c.secure);
    field->setTextAlignment(c.alignment);
    root_->layoutIfNeeded();
    // The first tap lands near the left edge but merely starts the editing, so the caret goes to
    // the end and not to where the finger was.
    sendTap(root_, {20, 20});
    ASSERT_TRUE(field->isEditing());
    const std::size_t end = utf16Length(c.text);
    EXPECT_EQ(field->selectedRange(), (Range{end, 0})) << c.text;
    // Steps over whole characters: in the emoji case the positions are 0, 1, 3, 4, 5 and 6, never
    // 2, which is inside the emoji. The break below ends the loop at the last position, whatever
    // the next step from there would be.
    for (std::size_t at = 0; at <= end; at = nextCaretPosition(c.text, at)) {
      field->setSelectedRange(Range{at, 0});
      const Rect caret = field->caretRect();
      ASSERT_FALSE(caret.isEmpty()) << c.text << " at " << at;
      EXPECT_TRUE(field->currentTextRect().contains(caret.center())) << c.text << " at " << at;
      // Moves the caret elsewhere first; otherwise a tap that did nothing would pass the check.
      field->setSelectedRange(Range{at == 0 ? end : 0, 0});
      // A while after the last tap: taps in a row there would select a word.
      advance(1);
      sendTap(root_, caret.center());
      EXPECT_EQ(field->selectedRange(), (Range{at, 0})) << c.text << " at " << at;
      if (at == end) break;
    }
    // A drag from the start to the end selects everything, and hides the caret behind the selection.
    field->setSelectedRange(Range{0, 0});
    const Point start = field->caretRect().center();
    field->setSelectedRange(Range{end, 0});
    const Point last = field->caretRect().center();
    {
      // The block ends the touch sequence's life before the selection is checked. The drag starts
      // at the first caret position, passes the midpoint and lifts at the last one.
      TouchSequence drag(root_, start);
      drag.moveTo({(start.x + last.x) / 2, start.y});
      drag.moveTo(last);
      drag.end();
    }
    EXPECT_EQ(field->selectedRange(), (Range{0, end})) << c.text;
    EXPECT_FALSE(field->isShowingCaret()) << c.text;
    EXPECT_FALSE(field->selectionRect().isEmpty()) << c.text;
    // The next case puts its field in the same place, so this one has to go first.
    field->removeFromSuperview();
  }
}

// A text longer than the field scrolls so that the caret stays in view wherever it goes, and moves no
// more than that takes; the secure field's bullets scroll with the same caret.
TEST_F(TextFieldTest, TheCaretStaysInViewAsItMovesThroughALongText) {
  for (const bool secure : {false, true}) {
    auto field = addField(Rect(0, 0, 120, 40));
    field->setSecureTextEntry(secure);
    field->setText("No. 88 Qinglan Road, Xihu District, Hangzhou 310000");
    ASSERT_TRUE(field->becomeFirstResponder());
    const Rect rect = field->currentTextRect();
    ASSERT_TRUE(field->isScrollingText());
    EXPECT_DOUBLE_EQ(field->displayedTextRect().maxX(), rect.maxX()) << "the end shows, where the caret is";
    // The left edge of the laid-out text starts out beyond the field's left edge and moves right,
    // towards it, as the text scrolls back to its beginning.
    double laidOutX = field->displayedTextRect().minX();
    int scrolls = 0;
    // moveCaret returns false once the caret can go no further left, which ends the loop at the
    // start of the text.
    while (field->moveCaret(TextEditor::Motion::left)) {
      const Rect caret = field->caretRect();
      EXPECT_GE(caret.minX(), rect.minX()) << secure;
      EXPECT_LE(caret.maxX(), rect.maxX()) << secure;
      if (field->displayedTextRect().minX() != laidOutX) ++scrolls;
      EXPECT_GE(field->displayedTextRect().minX(), laidOutX) << "moving left never scrolls right";
      laidOutX = field->displayedTextRect().minX();
    }
    EXPECT_DOUBLE_EQ(field->displayedTextRect().minX(), rect.minX()) << "at the start, the start shows";
    // A jump straight to the start would count as one scroll; following the caret takes several.
    EXPECT_GT(scrolls, 3) << "the text scrolled as the caret went, not at once";
    // At the start the caret has room to its right, so one step must leave the text where it is.
    EXPECT_TRUE(field->moveCaret(TextEditor::Motion::right));
    EXPECT_DOUBLE_EQ(field->displayedTextRect().minX(), rect.minX()) << "a caret in view moves no text";
    EXPECT_TRUE(field->moveCaret(TextEditor::Motion::end));
    EXPECT_DOUBLE_EQ(field->displayedTextRect().maxX(), rect.maxX());
    ASSERT_TRUE(field->resignFirstResponder());
    field->removeFromSuperview();
  }
}

// Each bullet of a secure field stands for a character, however many units it takes: the caret after
// the emoji stands after the second bullet.
TEST_F(TextFieldTest, ASecureFieldsCaretStandsAmongItsBulletsAsAmongTheCharacters) {
  auto secure = addField(Rect(0, 0, 200, 40));
  secure->setSecureTextEntry(true);
  secure->setText("a\U0001F600b");
  auto bullets = addField(Rect(0, 0, 200, 40));
  bullets->setText("\u2022\u2022\u2022");
  ASSERT_TRUE(secure->becomeFirstResponder());
  // Unit 3 is just after the emoji, which takes units 1 and 2: the second character, and so the
  // second bullet.
  secure->setSelectedRange(Range{3, 0});
  // The position is read before the other field takes over, because the caret belongs to the field
  // being edited. Both fields have the same frame and font, so equal x means the same place among
  // the bullets.
  const double x = secure->caretRect().x();
  ASSERT_TRUE(bullets->becomeFirstResponder());
  bullets->setSelectedRange(Range{2, 0});
  EXPECT_DOUBLE_EQ(bullets->caretRect().x(), x);
}

// The input method's text shows at the caret, underlined, before it commits; an empty field shows it in
// place of its placeholder.
TEST_F(TextFieldTest, ComposingTextShowsAtTheCaretUnderlinedAndIsNotTheFieldsText) {
  auto field = addField(Rect(0, 0, 200, 40));
  field->setPlaceholder("请输入地址");
  ASSERT_TRUE(field->becomeFirstResponder());
  field->setMarkedText("qing");
  EXPECT_FALSE(field->isShowingPlaceholder());
  // Composing text is part of what is shown but not of text(), which stays empty until a commit.
  EXPECT_EQ(field->displayedText(), "qing");
  EXPECT_EQ(field->text(), "");
  field->setText("西湖路");
  field->setSelectedRange(Range{2, 0});
  field->setMarkedText("qing");
  // The caret was at 2, so the composition is shown between the second and third characters.
  EXPECT_EQ(field->displayedText(), "西湖qing路");
  const Rect marked = field->markedTextRect();
  ASSERT_FALSE(marked.isEmpty());
  // The caret's centre is compared with an edge, so the tolerance allows for the caret's own
  // width.
  EXPECT_NEAR(field->caretRect().center().x, marked.maxX(), 1.5) << "the caret follows the composing text";
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(field->displayedText(), "西湖路") << "what was never committed goes with the editing";
  EXPECT_TRUE(field->markedTextRect().isEmpty());
}

// The clear button sits beside the right view (the password field's eye), never over it.
TEST_F(TextFieldTest, TheClearButtonAndTheRightViewDoNotOverlap) {
  auto field = addField(Rect(0, 0, 280, 45));
  auto eye = Button::create(Rect(0, 0, 20, 20));
  field->setRightView(eye);
  field->setRightViewMode(TextFieldViewMode::always);
  field->setClearButtonMode(TextFieldViewMode::whileEditing);
  field->setText("secret");
  ASSERT_TRUE(field->becomeFirstResponder());
  // The eye's frame comes from this layout; until then it still has the one it was created with.
  root_->layoutIfNeeded();
  ASSERT_TRUE(field->isShowingClearButton());
  const Rect clear = field->clearButtonRectForBounds(field->bounds());
  EXPECT_FALSE(clear.intersects(eye->frame()));
  EXPECT_LE(field->currentTextRect().maxX(), clear.minX()) << "the text stops before the button";
  int taps = 0;
  eye->addAction([&](Control&) { ++taps; }, ControlEvents::touchUpInside);
  sendTap(root_, eye->frame().center());
  EXPECT_EQ(taps, 1);
  // The eye's tap must not reach the clear button next to it, so the text is still there.
  EXPECT_EQ(field->text(), "secret");
  sendTap(root_, clear.center());
  EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, TextSetFromCodeDropsTheCompositionAndTheCaretStandsAfterAComposition) {
  auto field = addField(Rect(0, 0, 300, 40));
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("138");
  field->setMarkedText("qing");
  // The new text equals the old one, so dropping the composition must not depend on the text
  // having changed.
  field->setText("138");
  EXPECT_EQ(field->markedText(), "");
  EXPECT_EQ(field->displayedText(), "138") << "not 138qing";
  field->setMarkedText("qing");
  EXPECT_TRUE(field->tapClearButton());
  EXPECT_EQ(field->displayedText(), "") << "the clear button leaves no stale composition either";

  // With a selection, the composition stands at its start and the caret after the composition, not
  // after the selection as well.
  field->setText("西湖路口");
  field->setSelectedRange(Range{1, 2});
  field->setMarkedText("qing");
  // The selected characters at 1 and 2 are still part of the displayed text and follow the
  // composition. The caret belongs at 1 + 4 = 5; adding the selection's length would put it at 7.
  EXPECT_EQ(field->displayedText(), "西qing湖路口");
  const Rect marked = field->markedTextRect();
  EXPECT_NEAR(field->caretRect().center().x, marked.maxX(), 1.5);
  EXPECT_TRUE(field->selectionRect().isEmpty()) << "what is composed takes the selection's place";
}

TEST_F(TextFieldTest, UndoTakesBackTypingRunsThroughTheDelegate) {
  auto field = addField(Rect(0, 0, 300, 40));
  auto delegate = std::make_shared<LimitDelegate>(6);
  field->setDelegate(delegate);
  field->setText("ab");
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_FALSE(field->undo()) << "text set from code has no history";
  field->insertText("cdefg");  // the delegate keeps six: g is refused, and no step
  EXPECT_EQ(field->text(), "abcdef");
  // Empties the log, so what follows holds just the questions asked by undo.
  delegate->asked.clear();
  ASSERT_TRUE(field->undo());
  EXPECT_EQ(field->text(), "ab");
  // The four accepted keys are one run: a single undo removes units 2 to 5 and asks the delegate
  // once.
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"2,4:"})) << "undo asks as a key does";
  ASSERT_TRUE(field->redo());
  EXPECT_EQ(field->text(), "abcdef");
  field->moveCaret(TextEditor::Motion::left);
  EXPECT_TRUE(field->deleteBackward());
  // The caret went from 6 to 5 and the backspace removed the e, so the paste goes in at 4, between
  // d and f. Delete and paste are separate steps, undone newest first.
  EXPECT_TRUE(field->replaceCharactersInRange(field->selectedRange(), "粘"));
  EXPECT_EQ(field->text(), "abcd粘f");
  ASSERT_TRUE(field->undo());
  EXPECT_EQ(field->text(), "abcdf") << "the paste alone";
  ASSERT_TRUE(field->undo());
  EXPECT_EQ(field->text(), "abcdef") << "then the delete";
  // The clear button is a change undo takes back.
  EXPECT_TRUE(field->tapClearButton());
  ASSERT_TRUE(field->undo());
  EXPECT_EQ(field->text(), "abcdef");
  // Only the field being edited takes the keys.
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(field->undo());
}

TEST_F(TextFieldTest, ADoubleTapSelectsAWordATripleTapAllAndASingleTapPlacesTheCaret) {
  auto field = addField(Rect(0, 0, 300, 40));
  field->setText("hello world 青岚贷");
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(field->isEditing());
  field->setSelectedRange(Range{8, 0});  // inside "world"
  // Taking the points from the caret's rectangle gives places inside the words without knowing
  // glyph widths.
  const Point inWorld = field->caretRect().center();
  field->setSelectedRange(Range{14, 0});
  const Point inChinese = field->caretRect().center();
  struct Case {
    const char* what;
    Point at;
    int taps;
    Range want;
  };
  // "hello" takes 0..4, "world" 6..10 and the Chinese word 12..14, fifteen units with the spaces.
  // Hence {6, 5}, {12, 3} and {0, 15} as location and length.
  const Case cases[] = {
      {"one tap: the caret", inWorld, 1, {8, 0}},
      {"two taps: the word", inWorld, 2, {6, 5}},
      {"two taps in chinese: its word", inChinese, 2, {12, 3}},
      {"three taps: the whole field", inWorld, 3, {0, 15}},
  };
  for (const auto& c : cases) {
    advance(1);  // apart from the taps before
    // Starts each case from a caret at 0, which none of the cases expects, so the result can come
    // from the taps alone.
    field->setSelectedRange(Range{0, 0});
    for (int i = 0; i < c.taps; ++i) {
      // As the window clicks: the pointer's release is a move to where it is, then the lift.
      TouchSequence click(root_, c.at);
      click.moveTo(c.at, 0);
      click.end();
    }
    EXPECT_EQ(field->selectedRange(), c.want) << c.what;
  }
}

TEST_F(TextFieldTest, APasswordShownByItsEyeStaysAPasswordThatNoCopyGets) {
  auto field = addField(Rect(0, 0, 300, 40));
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("qinglan123");
  field->selectAll();
  EXPECT_EQ(field->copyableText(), "qinglan123") << "an ordinary field";
  EXPECT_FALSE(field->isPasswordField());
  field->setSecureTextEntry(true);
  EXPECT_EQ(field->copyableText(), std::nullopt);
  field->setSecureTextEntry(false);  // the eye shows it
  // Selects again so that the null below cannot be put down to an empty selection.
  field->selectAll();
  EXPECT_EQ(field->displayedText(), "qinglan123");
  // Having been secure once marks the field as a password for good as far as copying goes, even
  // while its text is shown.
  EXPECT_TRUE(field->isPasswordField());
  EXPECT_EQ(field->copyableText(), std::nullopt) << "shown, still a password";
}

TEST_F(TextFieldTest, EveryKeyShowsTheCaretForAWholeHalfBlink) {
  auto field = addField(Rect(0, 0, 300, 40));
  ASSERT_TRUE(field->becomeFirstResponder());
  field->setText("ab");
  // Two of these keys change nothing and must still restart the blink. The order matters: undo has
  // something to take back because the first key typed a "c".
  const std::function<bool()> keys[] = {
      [&] { return field->insertText("c"); },
      [&] { return field->moveCaret(TextEditor::Motion::right); },  // at the end: nothing moves
      [&] { return field->deleteForward(); },                       // nothing after the caret
      [&] { return field->undo(); },
  };
  for (const auto& key : keys) {
    field->setSelectedRange(field->selectedRange());  // the blink starts
    advance(CaretBlink::kInterval * 0.9);             // just before its dark half
    ASSERT_TRUE(field->isShowingCaret());
    key();
    // 0.9 + 0.5 = 1.4 intervals after the blink started the caret would be dark; it shows because
    // the key began a new count, now at 0.5. A further 0.6 makes 1.1, past the lit half, so it
    // hides.
    advance(CaretBlink::kInterval * 0.5);
    EXPECT_TRUE(field->isShowingCaret()) << "the key showed the caret for a whole half blink";
    advance(CaretBlink::kInterval * 0.6);
    EXPECT_FALSE(field->isShowingCaret());
  }
}

// Pango's complaints (criticals and warnings) while a test runs.
class PangoComplaints {
 public:
  // GLib is given the address of count_, so the object has to stay in place while the handler is
  // installed.
  PangoComplaints() {
    id_ = g_log_set_handler("Pango", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                            &PangoComplaints::count, &count_);
  }
  // Takes the handler out before count_ goes away, so no later message writes to a dead object.
  ~PangoComplaints() { g_log_remove_handler("Pango", id_); }
  int count() const { return count_; }

 private:
  // Static because GLib calls a plain function; data is the count_ address passed at registration.
  // The accessor shares its name, and the handler type picks this overload.
  static void count(const gchar*, GLogLevelFlags, const gchar*, gpointer data) { ++*static_cast<int*>(data); }
  guint id_ = 0;
  int count_ = 0;
};

// A field is one line: a line break set into it from code shows as a blank, and every caret position of
// the text stands on that line, left to right.
TEST_F(TextFieldTest, ALineBreakInAFieldShowsOnItsOneLine) {
  // Installed before the first field is made, so complaints from any layout in the loop are
  // counted.
  PangoComplaints complaints;
  // Covers a line feed, a carriage return with its line feed, a Unicode line separator, and breaks
  // with no other text. The third literal is split because c and d are hex digits and would
  // otherwise be read as part of the \xA8 escape.
  for (const std::string text : {"ab\ncd", "ab\r\ncd",
                                 "ab\xE2\x80\xA8"
                                 "cd",
                                 "\n\n"}) {
    SCOPED_TRACE(text);
    auto field = TextField::create(Rect(10, 10, 300, 40));
    root_->addSubview(field);
    field->setText(text);
    ASSERT_TRUE(field->becomeFirstResponder());
    // -1 means no caret has been seen yet: the first one passes the x check and sets the y that
    // the others must match.
    double lastX = -1;
    double y = -1;
    for (std::size_t unit = 0; unit <= utf16Length(text); ++unit) {
      field->setSelectedRange({unit, 0});
      // Not inside a carriage return and its line feed, one character.
      if (field->selectedRange().location != unit) continue;
      const Rect caret = field->caretRect();
      EXPECT_GT(caret.x(), lastX) << unit;
      if (y >= 0) {
        EXPECT_EQ(caret.y(), y) << unit;
      }
      lastX = caret.x();
      y = caret.y();
      // A click at the caret puts it back there.
      field->setSelectedRange({0, 0});
      // Asks the field which position a point stands for, without sending a tap, and expects the
      // one the caret was drawn at.
      EXPECT_EQ(field->caretIndexAtPoint(caret.center()), unit);
    }
    field->removeFromSuperview();
  }
  // Checked once, after every text has been laid out and measured.
  EXPECT_EQ(complaints.count(), 0);
}

}  // namespace
}  // namespace ui
