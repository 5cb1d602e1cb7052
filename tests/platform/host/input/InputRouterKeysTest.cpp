/*
 * These tests drive an InputRouter with key presses, committed text, cuts, copies and pastes, then
 * check the field, the first responder and the router's return values. They share the fixture's
 * window, form and router, so each step starts from the caret, selection and history the step
 * before it left. Keys reach whichever input is first responder, so each test first begins editing
 * by a click or by becomeFirstResponder. A true result means that the router used the key or text;
 * a false one means that nothing took it. The last cases hand the router writer callbacks and
 * record what it sends to the clipboard and to the primary selection.
 */
#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InputRouterFixture.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace host {
namespace {

// A typo in the middle of a number is mended where it is: the arrows, Home and End move the caret,
// Backspace and Delete act at it, typing goes in there, and a selection is cut and pasted elsewhere.
TEST_F(InputRouterTest, KeysMoveTheCaretAndTypingCutAndPasteActWhereItIs) {
  auto form = openForm();
  // A null form has to stop the test here, because the steps below dereference it.
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  auto phone = form->phoneField();
  typeKeys(input_, "1380000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::home));
  // Three steps right from the start put the caret after "138", so the 8 typed next lands at index
  // 3 and gives 13880000000.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(input_.pressKey(InputRouter::Key::right));
  EXPECT_TRUE(input_.commitText("8"));
  EXPECT_EQ(phone->text(), "13880000000");
  // The caret stands at 4 after the typed 8. Left takes it to 3, so Backspace removes the 8 at
  // index 2 and Delete then removes the 8 that followed it, leaving 13 and seven zeros.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backspace));
  EXPECT_EQ(phone->text(), "1380000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::deleteForward));
  EXPECT_EQ(phone->text(), "130000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::end));
  // With shift held, each Left extends the selection from the end by one character, so two presses
  // select the last "00" for the cut.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_EQ(input_.cutSelection(), std::optional<std::string>("00"));
  EXPECT_EQ(phone->text(), "1300000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::home));
  // The paste leaves the caret behind what it put in, at index 2. The shift+ctrl+end below relies
  // on that: it selects from there to the end, "1300000", and not the whole text.
  EXPECT_TRUE(input_.paste("00"));
  EXPECT_EQ(phone->text(), "001300000");
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::up)) << "a one-line field has no line above";
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::down));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::textEnd, true));
  EXPECT_EQ(input_.copySelection(), std::optional<std::string>("1300000")) << "shift+ctrl+end";
  // A plain Left drops the selection, after which a copy yields nullopt and not an empty string.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left));
  EXPECT_EQ(input_.copySelection(), std::nullopt) << "nothing is selected";
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::optional<std::string>("001300000"));
  click(centreOf("密码"));
  input_.commitText("qinglan123");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::nullopt) << "a password never leaves its field";
  EXPECT_EQ(input_.cutSelection(), std::nullopt);
  // The refused cut must also leave the text in place, or the password would be lost without
  // having been copied anywhere.
  EXPECT_EQ(form->passwordField()->text(), "qinglan123");
  // What the input method composes shows at the caret and gives way to what it commits.
  const ui::Rect phoneRect = phone->convertRectToView(phone->bounds(), nullptr);
  // The click is aimed by the field's own bounds, so it does not depend on finding a text on the
  // screen.
  click(phoneRect.center());
  input_.pressKey(InputRouter::Key::home);
  input_.setMarkedText("86");
  // Marked text appears only in displayedText(), here "86" in front of the nine digits, while
  // text() keeps the old value until the commit.
  EXPECT_EQ(phone->displayedText(), "86001300000");
  EXPECT_EQ(phone->text(), "001300000");
  EXPECT_TRUE(input_.commitText("86"));
  EXPECT_EQ(phone->text(), "86001300000");
  // The commit replaces the marked text and clears it; if both stayed, "86" would show twice.
  EXPECT_EQ(phone->markedText(), "");
}

// Tab and Shift+Tab go from input to input as the phone keyboard's next key does; past the last the
// editing ends, and what is typed goes where the editing is.
TEST_F(InputRouterTest, TabMovesTheEditingToTheNextInputAndPastTheLastEndsIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  typeKeys(input_, "13800000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::tab));
  // This has to hold before more is typed, since the letters below go to whichever input is first
  // responder.
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  EXPECT_EQ(ui::Keyboard::layout(), ui::Keyboard::Layout::letters);
  typeKeys(input_, "qinglan123");
  EXPECT_EQ(form->phoneField()->text(), "13800000000");
  EXPECT_EQ(form->passwordField()->text(), "qinglan123");
  EXPECT_TRUE(form->passwordField()->isSecureTextEntry());
  // No notice shows that the letters went to the password field and were not offered to the number
  // field, which refuses them.
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backtab));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
  // Shift+Tab went back to the phone field, so the first Tab returns to the password field and the
  // second goes past the last input, which ends the editing and hides the keyboard.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::tab));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::tab));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_FALSE(input_.commitText("x")) << "nothing is being edited";
  EXPECT_EQ(form->passwordField()->text(), "qinglan123");
}

// A form that ends the editing on the return key.
class ReturnEnds : public ui::TextFieldDelegate {
 public:
  // The delegate gives up the editing itself and returns false, so by the time the router has the
  // answer the field is no longer first responder. It never names a next input; moving on is left
  // to the router.
  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& field) override {
    field->resignFirstResponder();
    return false;
  }
};

// Enter in a field that ends its own editing on return (as the login form's do) moves on to the next
// input as the phone's next key; after the last, keys go nowhere: a password typed after Enter never
// lands in the number, nor is it quoted.
TEST_F(InputRouterTest, EnterInAFieldMovesToTheNextInputAndAfterTheLastKeysGoNowhere) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  // One delegate serves both fields, and this local pointer keeps it alive for the whole test.
  auto ends = std::make_shared<ReturnEnds>();
  form->phoneField()->setDelegate(ends);
  form->passwordField()->setDelegate(ends);
  click(centreOf("手机号"));
  typeKeys(input_, "13800000000");
  // The delegate only resigns, yet the password field is first responder afterwards: the router
  // remembers which field Enter was pressed in and goes on from there.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::enter));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  typeKeys(input_, "123456");
  EXPECT_EQ(form->passwordField()->text(), "123456");
  EXPECT_EQ(form->phoneField()->text(), "13800000000");
  // There is no input after the password field, so the same key now leaves no first responder.
  // Typed and pasted text is then turned down and does not fall back into either field.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::enter));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_FALSE(input_.commitText("q")) << "nothing is being edited";
  EXPECT_FALSE(input_.paste("qinglan123"));
  EXPECT_EQ(form->passwordField()->text(), "123456");
  EXPECT_EQ(form->phoneField()->text(), "13800000000");
  EXPECT_EQ(input_.refusalNotice(), nullptr);
}

// A box that ends its editing on a line break, as the feedback box does.
class BreakEnds : public ui::TextViewDelegate {
 public:
  // Only a replacement that is exactly one line break ends the editing; other text is let in, even
  // if it contains a break among other characters. Returning false keeps the break itself out of
  // the box, which is why the text below reads "slow payouts" on one line.
  bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<ui::TextView>& textView,
                                                      ui::Range, const std::string& text) override {
    if (text != "\n") return true;
    textView->resignFirstResponder();
    return false;
  }
};

// A text view differs here from the text fields above: when Enter has ended its editing, the next
// committed text makes it first responder again and is added to it.
TEST_F(InputRouterTest, AfterEnterEndsATextViewsEditingTheNextTextGoesBackIntoIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto box = ui::TextView::create(ui::Rect(20, 160, 200, 60));
  auto ends = std::make_shared<BreakEnds>();
  box->setDelegate(ends);
  form->view()->addSubview(box);
  // The box is made first responder directly, without a click, so no pointer action plays a part
  // in where the later text goes.
  ASSERT_TRUE(box->becomeFirstResponder());
  typeKeys(input_, "slow");
  input_.pressKey(InputRouter::Key::enter);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  // Nothing is being edited at this moment. The router has to bring the box back first and then
  // insert, so the text follows "slow" and none of it is lost.
  EXPECT_TRUE(input_.commitText(" payouts"));
  EXPECT_EQ(box->text(), "slow payouts");
  EXPECT_EQ(ui::Responder::currentFirstResponder(), box.get());
  // A click ends the editing as a person means it: then typing goes nowhere.
  input_.pressKey(InputRouter::Key::enter);
  const ui::Point submit = centreOf("提交");
  // This point lies off the centre of the button, to the right and below, so the click presses
  // nothing. It makes the router forget the box it would otherwise return to, and the "d" below is
  // turned down.
  click(ui::Point{submit.x + 100, submit.y + 60});
  EXPECT_FALSE(input_.commitText("d"));
  EXPECT_EQ(box->text(), "slow payouts");
}

// Escape is used up by ending the editing and leaves no input to go on from, so an Enter after it
// returns false.
TEST_F(InputRouterTest, EscapeEndsEditingSoTheKeyboardUncoversTheForm) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  ASSERT_TRUE(ui::Keyboard::isVisible());
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::enter)) << "no input is being edited";
}

// ---- The editing keys: undo and redo, words, and what a password keeps from the clipboard. ----

class InputRouterEditingTest : public InputRouterTest {
 protected:
  // A plain field on the form, being edited.
  std::shared_ptr<ui::TextField> editPlainField() {
    // Returns null if the form did not open, so callers check the result before they use it.
    auto form = openForm();
    if (!form) return nullptr;
    auto field = ui::TextField::create(ui::Rect(10, 300, 300, 40));
    form->view()->addSubview(field);
    // The field is created in code and made first responder at once, so it starts empty, with the
    // caret at 0 and nothing to undo.
    EXPECT_TRUE(field->becomeFirstResponder());
    form_ = form;
    return field;
  }
  // Keeps a reference to the form after editPlainField() returns, for as long as the test runs.
  std::shared_ptr<demo::ProjectDetailController> form_;
};

// Five letters typed in a row undo as one step. The caret move before "!" starts a new run, and
// the paste is a step of its own, so "hell! worldo" goes back through "hell!o" and "hello" to the
// empty text.
TEST_F(InputRouterEditingTest, CtrlZUndoesATypingRunAndCtrlShiftZOrCtrlYRedoesIt) {
  auto field = editPlainField();
  ASSERT_NE(field, nullptr);
  using Key = InputRouter::Key;
  typeKeys(input_, "hello");
  EXPECT_TRUE(input_.pressKey(Key::left));
  typeKeys(input_, "!");
  EXPECT_TRUE(input_.paste(" world"));
  EXPECT_EQ(field->text(), "hell! worldo");
  struct Step {
    Key key;
    const char* want;
  };
  // The steps run in order on one history: three undos to the empty text, three redos to the full
  // one, then two undos that stop at "hello" with two changes still to redo.
  const Step steps[] = {
      {Key::undo, "hell!o"}, {Key::undo, "hello"},        {Key::undo, ""},       {Key::redo, "hello"},
      {Key::redo, "hell!o"}, {Key::redo, "hell! worldo"}, {Key::undo, "hell!o"}, {Key::undo, "hello"},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(input_.pressKey(step.key)) << step.want;
    EXPECT_EQ(field->text(), step.want);
  }
  // The undo also put the caret back before the "o", so this gives "hellxo". Typing here drops the
  // two undone changes.
  typeKeys(input_, "x");
  EXPECT_FALSE(input_.pressKey(Key::redo)) << "a new change leaves nothing to redo";
  // A paste of one character is no key: a step of its own, and typing after it another.
  input_.paste("y");
  typeKeys(input_, "z");
  EXPECT_EQ(field->text(), "hellxyzo");
  // Only the "z" goes. Had the pasted "y" counted as a typed key, x, y and z would have formed one
  // run and vanished together.
  EXPECT_TRUE(input_.pressKey(Key::undo));
  EXPECT_EQ(field->text(), "hellxyo");
  EXPECT_TRUE(input_.pressKey(Key::undo));
  EXPECT_EQ(field->text(), "hellxo");
  field->setText("set from code");
  EXPECT_FALSE(input_.pressKey(Key::undo)) << "text set from code clears the history";
  EXPECT_EQ(field->text(), "set from code");
}

TEST_F(InputRouterEditingTest, CtrlArrowsMoveByWordsAndCtrlBackspaceAndDeleteTakeAWord) {
  auto field = editPlainField();
  ASSERT_NE(field, nullptr);
  using Key = InputRouter::Key;
  // Positions count characters, not UTF-8 bytes: "pay" is 0 to 2, the Chinese word 4 to 6 and
  // "now" 8 to 10, so the end is 11.
  input_.commitText("pay 青岚贷 now");
  struct Step {
    const char* what;
    Key key;
    bool shift;
    ui::Range want;
    const char* text;
  };
  // Each row starts from the text and caret the row above left, so the order matters. Ranges are a
  // start and a length: {4, 3} is the selected Chinese word, {8, 0} a bare caret. The last undo
  // restores only that word and not "pay", so two word deletions in a row are two steps.
  const Step steps[] = {
      {"ctrl+left: the last word's start", Key::wordLeft, false, {8, 0}, "pay 青岚贷 now"},
      {"again: the chinese word's start", Key::wordLeft, false, {4, 0}, "pay 青岚贷 now"},
      {"ctrl+shift+right selects the chinese word", Key::wordRight, true, {4, 3}, "pay 青岚贷 now"},
      {"ctrl+right on: the next word's end", Key::wordRight, false, {11, 0}, "pay 青岚贷 now"},
      {"ctrl+backspace: the word before", Key::deleteWordBackward, false, {8, 0}, "pay 青岚贷 "},
      {"home", Key::home, false, {0, 0}, "pay 青岚贷 "},
      {"ctrl+delete: the word after", Key::deleteWordForward, false, {0, 0}, " 青岚贷 "},
      {"ctrl+delete: over the blank, the chinese word", Key::deleteWordForward, false, {0, 0}, " "},
      {"undo takes the word back", Key::undo, false, {0, 0}, " 青岚贷 "},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(input_.pressKey(step.key, step.shift)) << step.what;
    EXPECT_EQ(field->text(), step.text) << step.what;
    EXPECT_EQ(field->selectedRange(), step.want) << step.what;
  }
}

TEST_F(InputRouterEditingTest, APasswordShownByItsEyeGoesToNoClipboard) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  auto password = form->passwordField();
  ASSERT_EQ(ui::Responder::currentFirstResponder(), password.get());
  input_.commitText("qinglan123");
  password->setSecureTextEntry(false);  // the eye
  // Confirms that the text is really shown in plain, so the refusals below cannot come from the
  // field being masked.
  ASSERT_EQ(password->displayedText(), "qinglan123");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::nullopt);
  EXPECT_EQ(input_.cutSelection(), std::nullopt);
  EXPECT_EQ(password->text(), "qinglan123") << "a refused cut removes nothing";
  // Word keys do not read a password's words: its start and its end.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::wordLeft));
  EXPECT_EQ(password->selectedRange(), (ui::Range{0, 0}));
  // The caret is at 0 with nothing selected, so this one key removes all ten characters; stopping
  // at a word's edge would tell where the password's words end.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::deleteWordForward));
  EXPECT_EQ(password->text(), "");
}

TEST_F(InputRouterEditingTest, WhileTheNoticeStandsAnUndoOnlyClosesIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  typeKeys(input_, "13");
  input_.commitText("x");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  // The key is used up by the notice and returns true, yet "13" stays. The second undo takes back
  // the typed "13" in one go, so the refused "x" left no step in the history.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::undo));
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  EXPECT_EQ(form->phoneField()->text(), "13");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::undo));
  EXPECT_EQ(form->phoneField()->text(), "");
}

TEST_F(InputRouterTest, ShiftDeleteCutsTheSelectionToTheClipboard) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  std::vector<std::string> clipboard;
  // The writer adds to a list, so the check below sees how often the router wrote as well as what.
  input_.setClipboardWriter([&](const std::string& text) { clipboard.push_back(text); });
  click(centreOf("手机号"));
  typeKeys(input_, "13800");
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::deleteForward, true)) << "nothing selected, nothing cut";
  EXPECT_EQ(phone->text(), "13800");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::deleteForward, true));
  EXPECT_EQ(phone->text(), "138");
  // Exactly one entry: the Shift+Delete without a selection wrote nothing, not even an empty
  // string.
  EXPECT_EQ(clipboard, std::vector<std::string>{"00"});
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::undo));
  EXPECT_EQ(phone->text(), "13800") << "a cut is undone as one step";
}

// The primary selection, one case for each row of its table: what a selection made since the last offer
// gives the desktop.
TEST_F(InputRouterTest, ASelectionMadeInAFieldIsOfferedAsThePrimarySelectionOnceAndNeverAPasswords) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  std::vector<std::string> primary;
  input_.setPrimaryWriter([&](const std::string& text) { primary.push_back(text); });
  struct Case {
    const char* row;
    std::function<void()> act;
    // The list is cumulative, so a row that offers nothing repeats the list of the row above it.
    std::vector<std::string> offered;  // all offered so far
  };
  // The rows share one form and run in order: the empty action, for example, keeps the "00"
  // selected in the row before it, to show that an unchanged selection is not offered twice.
  const Case cases[] = {
      {"none, other: a caret only",
       [&] {
         click(centreOf("手机号"));
         typeKeys(input_, "13800");
       },
       {}},
      {"some text in a field, other: offered",
       [&] {
         input_.pressKey(InputRouter::Key::left, true);
         input_.pressKey(InputRouter::Key::left, true);
       },
       {"00"}},
      {"some text in a field, the same: nothing", [] {}, {"00"}},
      {"none, other: the last selection stays offered",
       [&] { input_.pressKey(InputRouter::Key::right); },
       {"00"}},
      {"some text in a field again, other: offered",
       [&] { input_.pressKey(InputRouter::Key::selectAll); },
       {"00", "13800"}},
      {"some text in a password field: nothing, ever",
       [&] {
         click(centreOf("密码"));
         typeKeys(input_, "secret");
         input_.pressKey(InputRouter::Key::selectAll);
       },
       {"00", "13800"}},
      {"a password revealed by its eye: nothing either",
       [&] {
         password->setSecureTextEntry(false);
         // Shortens the selection made by select-all. The selection is therefore a new one, and
         // only the field being a password's keeps it from being offered.
         input_.pressKey(InputRouter::Key::left, true);
       },
       {"00", "13800"}},
  };
  for (const Case& c : cases) {
    c.act();
    // The offer is made once after each action, so the two shifted Lefts give a single "00" and
    // not "0" followed by "00".
    input_.offerSelection();
    EXPECT_EQ(primary, c.offered) << c.row;
  }
  EXPECT_EQ(phone->text(), "13800");
}

}  // namespace
}  // namespace host
