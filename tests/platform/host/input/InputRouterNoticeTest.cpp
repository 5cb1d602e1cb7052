#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InputRouterFixture.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/TextField.h"

namespace host {
namespace {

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
