#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DemoScreens.h"
#include "platform/base/NotificationCenter.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace host {
namespace {

// The pointer and keys as a person uses them over the demonstration screens: a list of projects whose
// rows open a form with a number field and a password field.
class InputRouterTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    log_ = std::make_shared<demo::Lifecycle>();
    tabs_ = demo::DemoTabBarController::create(log_);
    showInWindow(tabs_);
  }

  // The centre of a visible view, in screen points.
  ui::Point centreOf(const std::string& text) {
    auto view = driver().find(text);
    EXPECT_NE(view, nullptr) << text;
    if (!view) return {};
    const ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
    return ui::Point{r.x() + r.width() / 2, r.y() + r.height() / 2};
  }

  void click(ui::Point at) {
    input_.press(at);
    input_.release(at);
    driver().runUntilIdle();
  }

  std::shared_ptr<demo::ProjectDetailController> openForm() {
    click(centreOf("项目 3"));
    driver().advance(ui::ViewController::kTransitionDuration);
    return driver().topControllerAs<demo::ProjectDetailController>();
  }

  std::shared_ptr<demo::Lifecycle> log_;
  std::shared_ptr<demo::DemoTabBarController> tabs_;
  InputRouter input_;
};

TEST_F(InputRouterTest, AClickIsATapOfWhatIsUnderThePointer) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), "项目 3");
}

TEST_F(InputRouterTest, ADragMovesTheListWithThePointerAndAClickAfterItOpensTheRowNowThere) {
  auto table = tabs_->list()->tableView();
  const ui::Point start = centreOf("项目 5");
  input_.press(start);
  for (int step = 1; step <= 10; ++step) input_.move(ui::Point{start.x, start.y - 30.0 * step});
  input_.release(ui::Point{start.x, start.y - 300});
  driver().runUntilIdle();
  EXPECT_GE(table->contentOffset().y, 250) << "the list followed the finger up";
  EXPECT_EQ(driver().topControllerAs<demo::ProjectListController>(), tabs_->list()) << "a drag opens nothing";
  // The first row that the drag brought in from below the screen.
  std::string row;
  for (int n = 10; n < 40 && row.empty(); ++n) {
    if (driver().showsText("项目 " + std::to_string(n))) row = "项目 " + std::to_string(n);
  }
  ASSERT_FALSE(row.empty());
  click(centreOf(row));
  driver().advance(ui::ViewController::kTransitionDuration);
  auto form = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), row);
}

TEST_F(InputRouterTest, TheWheelScrollsTheListUnderThePointerWithinItsContent) {
  auto table = tabs_->list()->tableView();
  const ui::Point over = centreOf("项目 2");
  EXPECT_FALSE(input_.scroll(over, 0, -100)) << "the list is at its top already";
  EXPECT_TRUE(input_.scroll(over, 0, 120));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 120);
  driver().runUntilIdle();
  EXPECT_TRUE(driver().showsText("项目 4")) << "rows scrolled in are made as the loop turns";
  EXPECT_TRUE(input_.scroll(over, 0, 1e9));
  const double end = table->contentSize().height - table->bounds().height() + table->contentInset().bottom;
  EXPECT_DOUBLE_EQ(table->contentOffset().y, end) << "the wheel stops at the last row";
  EXPECT_FALSE(input_.scroll(ui::Point{-50, -50}, 0, 10)) << "nothing lies outside the screen";
}

// The desktop's keys commit one character at a time, as xdotool and a person type them.
void typeKeys(InputRouter& input, const std::string& text) {
  for (char c : text) input.commitText(std::string(1, c));
}

TEST_F(InputRouterTest, CommittedTextGoesIntoTheFieldAsTypedANumberFieldsDigitsAndPointToo) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  EXPECT_TRUE(input_.commitText("青岚贷abc"));
  EXPECT_EQ(form->passwordField()->text(), "青岚贷abc");
  click(centreOf("手机号"));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
  // The pad has no decimal point, but what was typed is what the form checks: never 605.
  typeKeys(input_, "60.5");
  EXPECT_EQ(form->phoneField()->text(), "60.5");
  EXPECT_EQ(input_.refusalNotice(), nullptr) << "the field took everything";
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backspace));
  EXPECT_EQ(form->phoneField()->text(), "60.");
}

// A typo in the middle of a number is mended where it is: the arrows, Home and End move the caret,
// Backspace and Delete act at it, typing goes in there, and a selection is cut and pasted elsewhere.
TEST_F(InputRouterTest, KeysMoveTheCaretAndTypingCutAndPasteActWhereItIs) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  auto phone = form->phoneField();
  typeKeys(input_, "1380000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::home));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(input_.pressKey(InputRouter::Key::right));
  EXPECT_TRUE(input_.commitText("8"));
  EXPECT_EQ(phone->text(), "13880000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backspace));
  EXPECT_EQ(phone->text(), "1380000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::deleteForward));
  EXPECT_EQ(phone->text(), "130000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::end));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_EQ(input_.cutSelection(), std::optional<std::string>("00"));
  EXPECT_EQ(phone->text(), "1300000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::home));
  EXPECT_TRUE(input_.paste("00"));
  EXPECT_EQ(phone->text(), "001300000");
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::up)) << "a one-line field has no line above";
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::down));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::textEnd, true));
  EXPECT_EQ(input_.copySelection(), std::optional<std::string>("1300000")) << "shift+ctrl+end";
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left));
  EXPECT_EQ(input_.copySelection(), std::nullopt) << "nothing is selected";
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::optional<std::string>("001300000"));
  click(centreOf("密码"));
  input_.commitText("qinglan123");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::nullopt) << "a password never leaves its field";
  EXPECT_EQ(input_.cutSelection(), std::nullopt);
  EXPECT_EQ(form->passwordField()->text(), "qinglan123");
  // What the input method composes shows at the caret and gives way to what it commits.
  const ui::Rect phoneRect = phone->convertRectToView(phone->bounds(), nullptr);
  click(phoneRect.center());
  input_.pressKey(InputRouter::Key::home);
  input_.setMarkedText("86");
  EXPECT_EQ(phone->displayedText(), "86001300000");
  EXPECT_EQ(phone->text(), "001300000");
  EXPECT_TRUE(input_.commitText("86"));
  EXPECT_EQ(phone->text(), "86001300000");
  EXPECT_EQ(phone->markedText(), "");
}

// A form that shows figures of its text hears when typing was held back from it, and when the person
// answered the notice that says so.
TEST_F(InputRouterTest, HoldingTypingBackAndAnsweringTheNoticeArePostedWithTheInput) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  std::vector<std::string> heard;
  auto& center = base::NotificationCenter::defaultCenter();
  const auto* phone = static_cast<const ui::View*>(form->phoneField().get());
  auto refused = center.observe(
      ui::Keyboard::kTypingRefusedNotification,
      [&](const base::Notification&) { heard.push_back("refused"); }, phone);
  auto answered = center.observe(
      ui::Keyboard::kTypingRefusalAnsweredNotification,
      [&](const base::Notification&) { heard.push_back("answered"); }, phone);
  typeKeys(input_, "1a2");
  EXPECT_EQ(heard, (std::vector<std::string>{"refused", "refused"})) << "each key held back is told";
  click(centreOf("好"));
  driver().runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"refused", "refused", "answered"}));
  input_.commitText("b");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
  driver().runUntilIdle();
  EXPECT_EQ(heard.back(), "answered") << "a key answers it as well";
  EXPECT_EQ(heard.size(), 5u);
}

// A paste larger than the host brings counts all it left out, not only what reached the field.
TEST_F(InputRouterTest, TheNoticeCountsWhatAPasteLeftOutAsNotTyped) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  EXPECT_TRUE(input_.paste("12", 5));
  EXPECT_EQ(form->phoneField()->text(), "12");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message(), "粘贴的文字太长，最后5个字没有输入。");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
  auto field = form->phoneField();
  field->setKeyboardType(ui::KeyboardType::defaultType);
  field->setText(std::string(ui::TextField::kMaximumLength - 2, 'a'));
  EXPECT_TRUE(input_.paste("xyz", 1000));
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message(), "这一栏最多收256个字，多出的1001个字没有输入。");
}

// A line copied with its breaks pastes into a one-line field as the line: the breaks at its ends go, one
// inside is a blank, which a digits-only field then refuses on its own.
TEST_F(InputRouterTest, APastedLineLosesTheBreaksAtItsEndsAndAFieldRefusesOnlyWhatIsLeft) {
  struct Case {
    const char* what;
    const char* pasted;
    const char* want;
    bool refused;
  };
  const Case cases[] = {
      {"a phone number with its line feed", "13912345678\n", "13912345678", false},
      {"with a carriage return and line feed", "\r\n13912345678\r\n", "13912345678", false},
      {"with a next line and separators",
       "\xC2\x85"
       "13912345678\xE2\x80\xA8\xE2\x80\xA9",
       "13912345678", false},
      {"a break inside becomes a blank, which the field refuses", "139\r\n12345678", "", true},
      {"only breaks: nothing", "\n\r\n", "", false},
  };
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto field = form->phoneField();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    field->setText("");
    click(centreOf("手机号"));
    input_.paste(c.pasted);
    EXPECT_EQ(field->text(), c.want);
    EXPECT_EQ(input_.refusalNotice() != nullptr, c.refused);
    if (c.refused) {
      EXPECT_EQ(input_.refusalNotice()->message(), "这一栏不收空格，它和另外11个字都没有输入。");
    }
    if (input_.refusalNotice()) input_.pressKey(InputRouter::Key::escape);
  }
  // A field of any text takes the line with its inner break as a blank, never the break itself.
  field->setKeyboardType(ui::KeyboardType::defaultType);
  field->setText("");
  click(centreOf("手机号"));
  input_.paste(
      "a\xE2\x80\xA8"
      "b\r\n");
  EXPECT_EQ(field->text(), "a b");
}

// What a paste's notice says of what the host left out: a count (a floor where it stopped reading) and
// the NULs it took out, said even where nothing else went in.
TEST_F(InputRouterTest, APastesNoticeSaysWhatTheHostLeftOutAndTheNulsItTookOut) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t leftOut;
    bool more;
    std::size_t nuls;
    const char* want;  // the notice's message, or none
  };
  const std::vector<Case> cases = {
      {"cut, counted to the end", "12", 5, false, 0, "粘贴的文字太长，最后5个字没有输入。"},
      {"cut, reading stopped", "12", 5, true, 0, "粘贴的文字太长，最后5多个字没有输入。"},
      {"a NUL", "12", 0, false, 1, "粘贴的文字里有1个空字符（NUL），没有输入。"},
      {"only NULs", "", 0, false, 3, "粘贴的文字里有3个空字符（NUL），没有输入。"},
      {"cut and NULs", "12", 7, true, 2,
       "粘贴的文字太长，最后7多个字没有输入；另有2个空字符（NUL）也没有输入。"},
      {"whole", "12", 0, false, 0, nullptr},
  };
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto phone = form->phoneField();
    phone->setText("");
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    input_.paste(c.text, c.leftOut, c.more, c.nuls);
    EXPECT_EQ(form->phoneField()->text(), c.text);
    auto notice = input_.refusalNotice();
    if (!c.want) {
      EXPECT_EQ(notice, nullptr);
      continue;
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), c.want);
    EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
}

// A screen that takes digits only and says nothing when it refuses the rest.
class DigitsOnly : public ui::TextFieldDelegate {
 public:
  bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<ui::TextField>&,
                                                               ui::Range, const std::string& text) override {
    return text.find_first_not_of("0123456789") == std::string::npos;
  }
};

TEST_F(InputRouterTest, ACharacterANumberFieldRefusesRaisesANoticeThatHoldsTypingUntilThePersonAnswers) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto digitsOnly = std::make_shared<DigitsOnly>();
  form->phoneField()->setDelegate(digitsOnly);
  struct Answer {
    const char* how;
    std::function<void()> answer;
  };
  const std::vector<Answer> answers = {
      {"its button", [&] { click(centreOf("好")); }},
      {"a key", [&] { EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape)); }},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.how);
    form->phoneField()->setText("");
    click(centreOf("手机号"));
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
    typeKeys(input_, "60.5");
    EXPECT_EQ(form->phoneField()->text(), "60") << "the 5 after the refused point is not typed either";
    auto notice = input_.refusalNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), "这一栏不收“.”，它和另外1个字都没有输入。");
    EXPECT_EQ(notice->title(), "没有输入");
    driver().advance(60);
    EXPECT_EQ(input_.refusalNotice(), notice) << "the notice stays until the person answers it";
    // Neither the keyboard on screen nor the desktop's keys type while it stands.
    for (const auto& key : ui::Keyboard::keys()) {
      if (key.label != "7") continue;
      click(ui::Point{key.frame.x() + key.frame.width() / 2, key.frame.y() + key.frame.height() / 2});
    }
    EXPECT_FALSE(input_.commitText("7"));
    EXPECT_EQ(form->phoneField()->text(), "60");
    a.answer();
    driver().runUntilIdle();
    EXPECT_EQ(input_.refusalNotice(), nullptr);
    EXPECT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get())
        << "answering the notice leaves the field being edited";
    EXPECT_TRUE(input_.commitText("7"));
    EXPECT_EQ(form->phoneField()->text(), "607");
  }
  // A secure field's refused characters are not quoted.
  form->phoneField()->setText("");
  form->phoneField()->setSecureTextEntry(true);
  input_.commitText("x");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message().find('x'), std::string::npos);
}

// What the phone's number pad could never type stays out of the field, whole, whether typed, committed by
// an input method or pasted, and the notice says so.
TEST_F(InputRouterTest, WhatANumberPadCannotTypeNeverGoesInAndRaisesTheNotice) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  struct Case {
    const char* how;
    std::function<bool(const std::string&)> type;
    const char* text;
    const char* message;
  };
  auto commit = [&](const std::string& text) { return input_.commitText(text); };
  auto paste = [&](const std::string& text) { return input_.paste(text); };
  const Case cases[] = {
      {"a letter", commit, "a", "这一栏不收“a”，它没有输入。"},
      {"a trailing space", commit, " ", "这一栏不收空格，它没有输入。"},
      {"an input method", commit, "60，5", "这一栏不收“，”，它和另外3个字都没有输入。"},
      {"a paste", paste, "abc", "这一栏不收“a”，它和另外2个字都没有输入。"},
      {"a paste of a grouped number", paste, "10,000", "这一栏不收“,”，它和另外5个字都没有输入。"},
      {"a paste of an exponent", paste, "1e3", "这一栏不收“e”，它和另外2个字都没有输入。"},
      {"a line break inside a paste", paste, "6\n0", "这一栏不收空格，它和另外2个字都没有输入。"},
  };
  click(centreOf("手机号"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    form->phoneField()->setText("13");
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
    EXPECT_FALSE(c.type(c.text));
    EXPECT_EQ(form->phoneField()->text(), "13");
    ASSERT_NE(input_.refusalNotice(), nullptr);
    EXPECT_EQ(input_.refusalNotice()->message(), c.message);
    EXPECT_TRUE(input_.pressKey(InputRouter::Key::enter)) << "a key answers the notice";
    driver().runUntilIdle();
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
  EXPECT_TRUE(input_.paste("60.5")) << "digits and the point go whole, for the form to judge";
  EXPECT_EQ(form->phoneField()->text(), "1360.5");
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  // Keys typed while the notice stands are counted in it, beyond what it quotes.
  form->phoneField()->setText("");
  typeKeys(input_, "x123456789012345");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message(), "这一栏不收“x”，它和另外15个字都没有输入。")
      << "what was typed may be a password: only the refused character is quoted";
  EXPECT_EQ(form->phoneField()->text(), "");
}

// A field's length bound, not the characters, is what refuses the end of a long paste: the notice says so.
TEST_F(InputRouterTest, TheNoticeNamesTheLengthBoundWhenThatIsWhatRefuses) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto field = form->phoneField();
  field->setKeyboardType(ui::KeyboardType::defaultType);
  click(centreOf("手机号"));
  field->setText(std::string(ui::TextField::kMaximumLength - 2, 'a'));
  EXPECT_TRUE(input_.paste("xyz"));
  EXPECT_EQ(field->text(), std::string(ui::TextField::kMaximumLength - 2, 'a') + "xy");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message(), "这一栏最多收256个字，多出的1个字没有输入。");
  input_.commitText("q");
  EXPECT_EQ(input_.refusalNotice()->message(), "这一栏最多收256个字，多出的2个字没有输入。");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
  driver().runUntilIdle();
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), field.get()) << "the key only answered the notice";
}

// Tab and Shift+Tab go from input to input as the phone keyboard's next key does; past the last the
// editing ends, and what is typed goes where the editing is.
TEST_F(InputRouterTest, TabMovesTheEditingToTheNextInputAndPastTheLastEndsIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  typeKeys(input_, "13800000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::tab));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  EXPECT_EQ(ui::Keyboard::layout(), ui::Keyboard::Layout::letters);
  typeKeys(input_, "qinglan123");
  EXPECT_EQ(form->phoneField()->text(), "13800000000");
  EXPECT_EQ(form->passwordField()->text(), "qinglan123");
  EXPECT_TRUE(form->passwordField()->isSecureTextEntry());
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backtab));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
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
  auto ends = std::make_shared<ReturnEnds>();
  form->phoneField()->setDelegate(ends);
  form->passwordField()->setDelegate(ends);
  click(centreOf("手机号"));
  typeKeys(input_, "13800000000");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::enter));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  typeKeys(input_, "123456");
  EXPECT_EQ(form->passwordField()->text(), "123456");
  EXPECT_EQ(form->phoneField()->text(), "13800000000");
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
  bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<ui::TextView>& textView,
                                                      ui::Range, const std::string& text) override {
    if (text != "\n") return true;
    textView->resignFirstResponder();
    return false;
  }
};

TEST_F(InputRouterTest, AfterEnterEndsATextViewsEditingTheNextTextGoesBackIntoIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto box = ui::TextView::create(ui::Rect(20, 160, 200, 60));
  auto ends = std::make_shared<BreakEnds>();
  box->setDelegate(ends);
  form->view()->addSubview(box);
  ASSERT_TRUE(box->becomeFirstResponder());
  typeKeys(input_, "slow");
  input_.pressKey(InputRouter::Key::enter);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_TRUE(input_.commitText(" payouts"));
  EXPECT_EQ(box->text(), "slow payouts");
  EXPECT_EQ(ui::Responder::currentFirstResponder(), box.get());
  // A click ends the editing as a person means it: then typing goes nowhere.
  input_.pressKey(InputRouter::Key::enter);
  const ui::Point submit = centreOf("提交");
  click(ui::Point{submit.x + 100, submit.y + 60});
  EXPECT_FALSE(input_.commitText("d"));
  EXPECT_EQ(box->text(), "slow payouts");
}

// A paste belongs to the input being edited when it was asked for: its text, when it comes, goes there
// while that input is still edited, and nowhere once the editing moved or ended.
TEST_F(InputRouterTest, APasteArrivingAfterTheEditingMovedGoesIntoNoOtherInput) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  struct Case {
    const char* how;
    std::function<void()> meanwhile;
    const char* phoneAfter;
    const char* passwordAfter;
  };
  const Case cases[] = {
      {"still edited", [] {}, "", "12345"},
      {"Shift+Tab to the phone field", [&] { input_.pressKey(InputRouter::Key::backtab); }, "", ""},
      {"a click into the phone field", [&] { click(centreOf("手机号")); }, "", ""},
      {"the editing ended", [&] { input_.pressKey(InputRouter::Key::escape); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    phone->setText("");
    password->setText("");
    click(centreOf("密码"));
    ASSERT_EQ(ui::Responder::currentFirstResponder(), password.get());
    ASSERT_TRUE(input_.requestPaste());
    c.meanwhile();
    input_.paste("12345");
    EXPECT_EQ(phone->text(), c.phoneAfter);
    EXPECT_EQ(password->text(), c.passwordAfter);
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
  input_.pressKey(InputRouter::Key::escape);
  EXPECT_FALSE(input_.requestPaste()) << "no input is being edited";
}

// A refusal notice never quotes what was typed into a password field, hidden or revealed by its eye.
TEST_F(InputRouterTest, ANoticeQuotesNothingTypedIntoAPasswordField) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto password = form->passwordField();
  click(centreOf("密码"));
  struct Case {
    const char* how;
    bool revealed;
    ui::KeyboardType type;
    std::string before;
    const char* typed;
  };
  const Case cases[] = {
      {"a pad refuses a letter", false, ui::KeyboardType::numberPad, "", "qinglan123"},
      {"revealed, a pad refuses a letter", true, ui::KeyboardType::numberPad, "", "qinglan123"},
      {"revealed, the bound refuses the end", true, ui::KeyboardType::defaultType,
       std::string(ui::TextField::kMaximumLength - 2, 'a'), "qinglan123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    password->setSecureTextEntry(!c.revealed);
    password->setKeyboardType(c.type);
    password->setText(c.before);
    input_.paste(c.typed);
    typeKeys(input_, "xyz");
    auto notice = input_.refusalNotice();
    ASSERT_NE(notice, nullptr);
    for (const char* typed : {"q", "i", "n", "g", "l", "x", "y", "z"}) {
      EXPECT_EQ(notice->message().find(typed), std::string::npos) << typed << " in " << notice->message();
    }
    EXPECT_TRUE(input_.pressKey(InputRouter::Key::escape));
  }
}

TEST_F(InputRouterTest, FullWidthDigitsAndPointFromAnInputMethodAreTypedAsAsciiInNumberPads) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  struct Case {
    ui::KeyboardType type;
    const char* committed;
    const char* want;
  };
  const Case cases[] = {
      {ui::KeyboardType::numberPad, "１３８０", "1380"},
      {ui::KeyboardType::decimalPad, "６０．５", "60.5"},
      {ui::KeyboardType::phonePad, "１３８", "138"},
      {ui::KeyboardType::defaultType, "６０．５", "６０．５"},
  };
  click(centreOf("手机号"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.committed);
    phone->setKeyboardType(c.type);
    phone->setText("");
    EXPECT_TRUE(input_.commitText(c.committed));
    EXPECT_EQ(phone->text(), c.want);
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
}

// The desktop's input method learns each input's purpose when its editing begins, and drops what it
// composes when the caret moves by a click or a key, the editing moves or ends, or code sets the text.
TEST_F(InputRouterTest, TheInputMethodIsToldThePurposeAndResetWhereTheCompositionWouldGoAstray) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  std::vector<InputRouter::InputPurpose> purposes;
  int resets = 0;
  input_.setInputMethod({[&](InputRouter::InputPurpose p) { purposes.push_back(p); }, [&] { ++resets; }});
  click(centreOf("手机号"));
  input_.pressKey(InputRouter::Key::tab);
  using Purpose = InputRouter::InputPurpose;
  EXPECT_EQ(purposes, (std::vector<Purpose>{Purpose::digits, Purpose::password}));
  form->passwordField()->setSecureTextEntry(false);
  input_.pressKey(InputRouter::Key::backtab);
  input_.pressKey(InputRouter::Key::tab);
  EXPECT_EQ(purposes.back(), Purpose::password) << "a password revealed by its eye is still one";

  struct Case {
    const char* how;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a click into the next input", [&] { click(centreOf("密码")); }},
      {"a click in the same input",
       [&] { click(phone->convertRectToView(phone->bounds(), nullptr).center()); }},
      {"an arrow key", [&] { input_.pressKey(InputRouter::Key::left); }},
      {"Tab", [&] { input_.pressKey(InputRouter::Key::tab); }},
      {"text set by code", [&] { phone->setText("138"); }},
      {"a click on the clear button",
       [&] {
         click(phone->convertRectToView(phone->clearButtonRectForBounds(phone->bounds()), nullptr).center());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    input_.setMarkedText("qing");
    ASSERT_EQ(phone->displayedText(), "13qing");
    const int before = resets;
    c.act();
    EXPECT_GT(resets, before);
    EXPECT_EQ(phone->markedText(), "");
    EXPECT_EQ(phone->displayedText().find("qing"), std::string::npos) << phone->displayedText();
    EXPECT_EQ(form->passwordField()->markedText(), "");
  }
  // Typing at the caret needs no reset: the input method goes on composing.
  click(phone->convertRectToView(phone->bounds(), nullptr).center());
  const int before = resets;
  input_.commitText("8");
  EXPECT_EQ(resets, before);
}

TEST_F(InputRouterTest, AFailedPasteEndsWithANotice) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  for (bool timedOut : {false, true}) {
    ASSERT_TRUE(input_.requestPaste());
    input_.pasteFailed(timedOut);
    auto notice = input_.pasteFailureNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), "粘贴失败");
    EXPECT_EQ(notice->message().find("5秒") != std::string::npos, timedOut) << notice->message();
    click(centreOf("好"));
    driver().runUntilIdle();
    EXPECT_EQ(form->phoneField()->text(), "");
  }
}

// Ctrl+V held over an owner that is gone fails at every repeat: one notice stands, saying the latest.
TEST_F(InputRouterTest, FailedPastesWhileTheirNoticeStandsUpdateItInsteadOfStackingMore) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(input_.requestPaste());
    input_.pasteFailed(i == 29);
  }
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_NE(input_.pasteFailureNotice()->message().find("5秒"), std::string::npos) << "it says the latest";
  click(centreOf("好"));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "one answer is enough";
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
}

// The next key answers the notice of a failed paste, as it answers the others, and does nothing else:
// Escape does not end the editing beneath it, nor Enter move it on.
TEST_F(InputRouterTest, AKeyAnswersTheNoticeOfAFailedPasteAndDoesNothingElse) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  for (auto key : {InputRouter::Key::escape, InputRouter::Key::enter, InputRouter::Key::tab}) {
    click(centreOf("手机号"));
    ASSERT_TRUE(input_.requestPaste());
    input_.pasteFailed(false);
    ASSERT_TRUE(ui::AlertView::visibleAlerts().size() == 1);
    EXPECT_TRUE(input_.pressKey(key));
    driver().runUntilIdle();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the key answered the notice";
    EXPECT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get()) << "the editing stays";
  }
}

TEST_F(InputRouterTest, AClickOnTheBarsBesideTheScreenEndsTheEditingADragThereDoesNot) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  const ui::Point bar{-20, 300};
  input_.pressBesideScreen(bar);
  ASSERT_TRUE(input_.isPressed());
  input_.move(ui::Point{bar.x, bar.y + 80});
  input_.release(ui::Point{bar.x, bar.y + 80});
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  input_.pressBesideScreen(bar);
  input_.release(bar);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_FALSE(input_.isPressed());
}

TEST_F(InputRouterTest, AClickOutsideEveryTextInputEndsTheEditingADragDoesNot) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  // Blank background below the button and above the keyboard.
  const ui::Point submit = centreOf("提交");
  const ui::Point beside{submit.x, submit.y + 60};
  click(centreOf("手机号"));
  ASSERT_TRUE(ui::Keyboard::isVisible());
  ASSERT_LT(beside.y, ui::Keyboard::frame().y());

  click(centreOf("密码"));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get())
      << "another input takes over";
  input_.press(beside);
  input_.move(ui::Point{beside.x - 80, beside.y});
  input_.release(ui::Point{beside.x - 80, beside.y});
  driver().runUntilIdle();
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get()) << "a drag is no click";
  for (const auto& key : ui::Keyboard::keys()) {
    if (key.label != "a") continue;
    click(ui::Point{key.frame.x() + key.frame.width() / 2, key.frame.y() + key.frame.height() / 2});
  }
  EXPECT_EQ(form->passwordField()->text(), "a") << "the keyboard is part of the editing";
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());

  click(beside);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible()) << "the keyboard no longer covers the form";
  EXPECT_EQ(form->passwordField()->text(), "a");
}

TEST_F(InputRouterTest, TheOnScreenKeyboardTypesTheKeyUnderTheFingerWhenItLifts) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  ASSERT_TRUE(ui::Keyboard::isVisible());
  auto keyCentre = [](const std::string& label) {
    for (const auto& key : ui::Keyboard::keys()) {
      if (key.label == label)
        return ui::Point{key.frame.x() + key.frame.width() / 2, key.frame.y() + key.frame.height() / 2};
    }
    ADD_FAILURE() << "no key " << label;
    return ui::Point{};
  };
  click(keyCentre("1"));
  click(keyCentre("3"));
  click(keyCentre("8"));
  EXPECT_EQ(form->phoneField()->text(), "138");
  click(keyCentre("⌫"));
  EXPECT_EQ(form->phoneField()->text(), "13");
  // A finger that slides off its key types nothing, as on the phone.
  input_.press(keyCentre("5"));
  input_.release(keyCentre("9"));
  EXPECT_EQ(form->phoneField()->text(), "13");
}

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
    auto form = openForm();
    if (!form) return nullptr;
    auto field = ui::TextField::create(ui::Rect(10, 300, 300, 40));
    form->view()->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    form_ = form;
    return field;
  }
  std::shared_ptr<demo::ProjectDetailController> form_;
};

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
  const Step steps[] = {
      {Key::undo, "hell!o"}, {Key::undo, "hello"},        {Key::undo, ""},       {Key::redo, "hello"},
      {Key::redo, "hell!o"}, {Key::redo, "hell! worldo"}, {Key::undo, "hell!o"}, {Key::undo, "hello"},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(input_.pressKey(step.key)) << step.want;
    EXPECT_EQ(field->text(), step.want);
  }
  typeKeys(input_, "x");
  EXPECT_FALSE(input_.pressKey(Key::redo)) << "a new change leaves nothing to redo";
  // A paste of one character is no key: a step of its own, and typing after it another.
  input_.paste("y");
  typeKeys(input_, "z");
  EXPECT_EQ(field->text(), "hellxyzo");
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
  input_.commitText("pay 青岚贷 now");
  struct Step {
    const char* what;
    Key key;
    bool shift;
    ui::Range want;
    const char* text;
  };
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
  ASSERT_EQ(password->displayedText(), "qinglan123");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::selectAll));
  EXPECT_EQ(input_.copySelection(), std::nullopt);
  EXPECT_EQ(input_.cutSelection(), std::nullopt);
  EXPECT_EQ(password->text(), "qinglan123") << "a refused cut removes nothing";
  // Word keys do not read a password's words: its start and its end.
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::wordLeft));
  EXPECT_EQ(password->selectedRange(), (ui::Range{0, 0}));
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
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::undo));
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  EXPECT_EQ(form->phoneField()->text(), "13");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::undo));
  EXPECT_EQ(form->phoneField()->text(), "");
}
}  // namespace
}  // namespace host

namespace host {
namespace {

// An input method that commits what it composes when it is reset, as some do: what it commits must land
// in the input it composed for, never in the one the editing moves to.
TEST_F(InputRouterTest, TheInputMethodIsResetWhileTheInputItComposedForIsStillEdited) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  std::vector<const ui::Responder*> editedAtReset;
  std::string composing;
  input_.setInputMethod({{},
                         [&] {
                           editedAtReset.push_back(ui::Responder::currentFirstResponder());
                           if (!composing.empty()) input_.commitText(std::exchange(composing, {}));
                         },
                         {}});
  struct Case {
    const char* how;
    std::function<void()> move;
  };
  const Case cases[] = {
      {"Tab", [&] { input_.pressKey(InputRouter::Key::tab); }},
      {"Enter", [&] { input_.pressKey(InputRouter::Key::enter); }},
      {"the screen moving the editing", [&] { password->becomeFirstResponder(); }},
      {"the editing ended by the screen", [&] { phone->resignFirstResponder(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    password->setText("");
    input_.setMarkedText("8");
    composing = "8";
    editedAtReset.clear();
    c.move();
    ASSERT_FALSE(editedAtReset.empty());
    EXPECT_EQ(editedAtReset.front(), phone.get()) << "reset before the editing moved";
    EXPECT_EQ(phone->text(), "138") << "committed where it was composed";
    EXPECT_EQ(password->text(), "");
    input_.pressKey(InputRouter::Key::escape);
  }
}

// The input method's context has the keyboard only while an input is edited in the active window: it
// never composes (nor shows its candidates) over nothing.
TEST_F(InputRouterTest, TheInputMethodIsFocusedOnlyWhileAnInputIsEditedInTheActiveWindow) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  std::vector<bool> told;
  input_.setInputMethod({{}, {}, [&](bool focused) { told.push_back(focused); }});
  ASSERT_EQ(told, std::vector<bool>{false}) << "told at once: nothing is edited";
  struct Row {
    const char* how;
    std::function<void()> act;
    bool focused;
  };
  const Row rows[] = {
      {"editing begins in the active window", [&] { click(centreOf("手机号")); }, true},
      {"the editing moves on", [&] { input_.pressKey(InputRouter::Key::tab); }, true},
      {"the window loses the keyboard", [&] { input_.setWindowActive(false); }, false},
      {"the window gets it back while an input is edited", [&] { input_.setWindowActive(true); }, true},
      {"the editing ends", [&] { input_.pressKey(InputRouter::Key::escape); }, false},
      {"the window is activated with nothing edited",
       [&] {
         input_.setWindowActive(false);
         input_.setWindowActive(true);
       },
       false},
      {"editing begins in an inactive window",
       [&] {
         input_.setWindowActive(false);
         click(centreOf("手机号"));
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    row.act();
    EXPECT_EQ(input_.isInputMethodFocused(), row.focused);
    EXPECT_EQ(told.back(), row.focused);
  }
}

TEST_F(InputRouterTest, ShiftDeleteCutsTheSelectionToTheClipboard) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  std::vector<std::string> clipboard;
  input_.setClipboardWriter([&](const std::string& text) { clipboard.push_back(text); });
  click(centreOf("手机号"));
  typeKeys(input_, "13800");
  EXPECT_FALSE(input_.pressKey(InputRouter::Key::deleteForward, true)) << "nothing selected, nothing cut";
  EXPECT_EQ(phone->text(), "13800");
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::left, true));
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::deleteForward, true));
  EXPECT_EQ(phone->text(), "138");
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
    std::vector<std::string> offered;  // all offered so far
  };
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
         input_.pressKey(InputRouter::Key::left, true);
       },
       {"00", "13800"}},
  };
  for (const Case& c : cases) {
    c.act();
    input_.offerSelection();
    EXPECT_EQ(primary, c.offered) << c.row;
  }
  EXPECT_EQ(phone->text(), "13800");
}

// The middle button over a field puts the caret where it clicks (beginning the editing there) and is
// then ready for the primary selection's paste at the caret; over anything else it does nothing.
TEST_F(InputRouterTest, AMiddleClickInAFieldPastesAtThePointerAndElsewhereDoesNothing) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  phone->setText("1380000");
  EXPECT_FALSE(input_.middleClick(centreOf("提交"))) << "the middle button presses no button";
  EXPECT_EQ(driver().topControllerAs<demo::ProjectDetailController>(), form);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  const ui::Rect field = phone->convertRectToView(phone->bounds(), nullptr);
  const ui::Point start{field.x() + 2, field.y() + field.height() / 2};
  // As a first click does, the first begins the editing at the end of the text.
  ASSERT_TRUE(input_.middleClick(start));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), phone.get());
  ASSERT_TRUE(input_.requestPaste());
  input_.paste("9");
  EXPECT_EQ(phone->text(), "13800009");
  driver().advance(1);  // no double click
  ASSERT_TRUE(input_.middleClick(start));
  ASSERT_TRUE(input_.requestPaste());
  input_.paste("5");
  EXPECT_EQ(phone->text(), "513800009") << "pasted where the click put the caret";
}

// A paste or a cut while an input method composes: the composition ends with the change, in the input and
// in the input method, and none of it stays at the caret.
TEST_F(InputRouterTest, APasteOrACutDuringACompositionEndsIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  int resets = 0;
  input_.setInputMethod({{}, [&] { ++resets; }, {}});
  struct Case {
    const char* how;
    std::function<void()> act;
    const char* want;
  };
  const Case cases[] = {
      {"a paste", [&] { input_.paste("99"); }, "1399"},
      {"a cut", [&] { input_.cutSelection(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    if (std::string(c.how) == "a cut") input_.pressKey(InputRouter::Key::selectAll);
    input_.setMarkedText("5");
    const int before = resets;
    c.act();
    EXPECT_EQ(phone->markedText(), "");
    EXPECT_EQ(phone->displayedText(), c.want);
    EXPECT_GT(resets, before);
  }
}

// Enter or Tab moved the person's typing on from a password field into an input that refuses what they
// typed next: the notice says what the input takes and quotes none of it; after a click, a new run quotes
// again.
TEST_F(InputRouterTest, ANoticeQuotesNothingOfATypingRunThatBeganInAPasswordField) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  for (auto key : {InputRouter::Key::backtab}) {
    click(centreOf("密码"));
    typeKeys(input_, "abc");
    input_.pressKey(key);
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
    typeKeys(input_, "zq");
    auto notice = input_.refusalNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), "这一栏只收数字，刚才输入的字符没有输入。");
    input_.pressKey(InputRouter::Key::escape);
  }
  click(centreOf("手机号"));
  typeKeys(input_, "y");
  auto notice = input_.refusalNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(notice->message().find("“y”"), std::string::npos) << notice->message();
}

}  // namespace
}  // namespace host
