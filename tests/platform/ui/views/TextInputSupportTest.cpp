/*
 * Checks how text inputs show the caret, composed text and the selection, and who counts as the
 * input being edited. The blink tests move the clock by hand with `advance`, so dark and lit
 * halves come at exact times. The protocol tests run once for a field and once for a text view:
 * `edited` builds the view, makes it first responder and types the text in, and the test then
 * works through the `TextInput` it returns. The remaining tests cover what must not count as an
 * input and the notification sent when a field clears itself.
 */
#include "platform/ui/views/TextInputSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace ui {
namespace {

class CaretBlinkTest : public testing::UiTest {};

TEST_F(CaretBlinkTest, TheCaretBlinksOnTheClockUntilItIsLeftAloneThenStaysAndWakesNothing) {
  CaretBlink blink;
  EXPECT_FALSE(blink.isOn());
  blink.wake();
  EXPECT_TRUE(blink.isOn());
  advance(CaretBlink::kInterval);
  EXPECT_FALSE(blink.isOn()) << "the dark half of the blink";
  advance(CaretBlink::kInterval);
  EXPECT_TRUE(blink.isOn());
  // This third interval leaves the caret dark, so the wake that follows has something to change.
  advance(CaretBlink::kInterval);
  blink.wake();
  EXPECT_TRUE(blink.isOn()) << "a key shows the caret at once";
  // Counted from the first wake this is kTimeout plus two intervals, already past the timeout;
  // counted from the last key it is one interval short of it.
  advance(CaretBlink::kTimeout - CaretBlink::kInterval);
  EXPECT_TRUE(blink.isBlinking()) << "the timeout counts from the last key";
  // Lands one interval past the timeout, where a blink still running would have had time to show
  // itself.
  advance(2 * CaretBlink::kInterval);
  EXPECT_FALSE(blink.isBlinking());
  EXPECT_TRUE(blink.isOn()) << "left alone, the caret stays showing";
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0) << "and no timer is left to wake the loop";
  blink.wake();
  EXPECT_TRUE(blink.isBlinking());
  // Sleeping hides the caret, unlike the timeout above, which leaves it lit.
  blink.sleep();
  EXPECT_FALSE(blink.isOn());
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0);
}

TEST_F(CaretBlinkTest, AKeyStartsTheBlinkAgainSoTheCaretNeverGoesDarkRightAfterIt) {
  CaretBlink blink;
  blink.wake();
  advance(CaretBlink::kInterval * 0.9);
  blink.wake();  // a key just before the blink would hide the caret
  // Now 1.4 intervals after the first key but only 0.5 after the second: a timer that was not
  // restarted would have fired at 1.0 and left the caret dark.
  advance(CaretBlink::kInterval * 0.5);
  EXPECT_TRUE(blink.isOn()) << "a whole half blink shows after the key";
  // 1.1 intervals after the second key, so dark; a blink still counted from the first key would be
  // at 2.0 and lit again.
  advance(CaretBlink::kInterval * 0.6);
  EXPECT_FALSE(blink.isOn()) << "then the blink goes on from the key";
}

// Both inputs through the protocol alone, as the keyboard and the router see them.
struct InputKind {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::function<std::shared_ptr<View>()> make;
};

class TextInputTest : public testing::UiTest, public ::testing::WithParamInterface<InputKind> {
 protected:
  // The text goes in through the protocol, at the empty range at the start of the new view, so it
  // is inserted and replaces nothing. The checks are EXPECT_ because gtest's fatal ASSERT_ forms
  // need a function that returns void.
  TextInput& edited(const std::string& text) {
    view_ = GetParam().make();
    root_->addSubview(view_);
    input_ = TextInput::of(view_.get());
    EXPECT_NE(input_, nullptr);
    EXPECT_TRUE(view_->becomeFirstResponder());
    EXPECT_TRUE(input_->replaceCharactersInRange(Range{0, 0}, text));
    return *input_;
  }
  std::shared_ptr<View> view_;
  // Not owned: it belongs to `view_` and is valid only while that is held.
  TextInput* input_ = nullptr;
};

// Composing over a selection: the composition stands at its start and the selection no longer shows, as
// what is composed takes its place; the caret shows after the composition.
TEST_P(TextInputTest, ComposingOverASelectionHidesTheSelection) {
  TextInput& input = edited("青岚贷款");
  input.setSelectedRange(Range{1, 2});
  ASSERT_FALSE(input.selectionRects().empty());
  input.setMarkedText("ni");
  // The selected 岚贷 is still in the displayed text: "ni" is put in at unit 1, ahead of it, and
  // only the highlight is gone. That is why giving up the composition can bring back the range {1,
  // 2} unchanged.
  EXPECT_EQ(input.displayedText(), "青ni岚贷款");
  EXPECT_TRUE(input.selectionRects().empty());
  EXPECT_FALSE(input.markedTextRects().empty());
  EXPECT_TRUE(input.isShowingCaret());
  input.setMarkedText("");
  EXPECT_FALSE(input.selectionRects().empty()) << "the composition given up, the selection shows again";
  EXPECT_EQ(input.selectedRange(), (Range{1, 2}));
}

// Text set from code ends what an input method composed and says so, whichever road set it.
TEST_P(TextInputTest, TextSetFromCodeEndsTheCompositionAndPostsTheTextSetNotification) {
  TextInput& input = edited("旧");
  int posted = 0;
  auto observer = base::NotificationCenter::defaultCenter().observe(Keyboard::kTextInputTextSetNotification,
                                                                    [&](const base::Notification& n) {
                                                                      if (n.sender == view_.get()) ++posted;
                                                                    });
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  // The parameter is either a field or a text view, so just one of the two casts succeeds. For a
  // text view the second case sets the same "新" again, so the notification is due even when the
  // plain text stays equal.
  std::vector<Case> cases{{"plain text", [&] {
                             if (auto* f = dynamic_cast<TextField*>(view_.get())) f->setText("新");
                             if (auto* v = dynamic_cast<TextView*>(view_.get())) v->setText("新");
                           }}};
  if (auto* v = dynamic_cast<TextView*>(view_.get()))
    cases.push_back({"attributed text", [v] { v->setAttributedText(AttributedString("新")); }});
  for (const auto& c : cases) {
    input.setMarkedText("ni");
    // Read after the composition starts, so that only what the setter posts is counted.
    const int before = posted;
    c.set();
    EXPECT_EQ(posted, before + 1) << c.what;
    EXPECT_EQ(input.markedText(), "") << c.what;
    EXPECT_EQ(input.displayedText(), "新") << c.what;
  }
}

// The view being edited answers for itself as the first responder and as the input being edited.
TEST_P(TextInputTest, TheEditedViewIsTheFirstResponderAndTheInputBeingEdited) {
  edited("青岚");
  EXPECT_EQ(Responder::currentFirstResponderView(), view_.get());
  EXPECT_EQ(TextInput::beingEdited(), input_);
  // The cast picks the lookup for a const view, which must find the same input.
  EXPECT_EQ(TextInput::of(static_cast<const View*>(view_.get())), input_);
  view_->resignFirstResponder();
  EXPECT_EQ(Responder::currentFirstResponderView(), nullptr);
  EXPECT_EQ(TextInput::beingEdited(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BothInputs, TextInputTest,
    ::testing::Values(InputKind{"field", [] { return TextField::create(Rect(10, 10, 300, 40)); }},
                      InputKind{"view", [] { return TextView::create(Rect(10, 60, 300, 200)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Views that take no text have no text protocol, whatever else they take.
TEST(TextInputOfTest, ViewsThatTakeNoTextHaveNone) {
  const std::vector<std::pair<const char*, std::shared_ptr<View>>> views{
      {"view", View::create()},
      {"label", Label::create()},
      {"button", Button::create()},
      {"scroll view", ScrollView::create()}};
  for (const auto& [name, view] : views) {
    EXPECT_EQ(TextInput::of(view.get()), nullptr) << name;
    EXPECT_EQ(TextInput::of(static_cast<const View*>(view.get())), nullptr) << name;
  }
  // A null view is accepted and has no input. The cast gives the null a type, as a bare nullptr
  // fits both View* and const View*.
  EXPECT_EQ(TextInput::of(static_cast<View*>(nullptr)), nullptr);
}

// A first responder that is no view (a controller) is none of the views' first responder nor an input.
class AnsweringController : public ViewController {
 public:
  bool canBecomeFirstResponder() const override { return true; }
};

using FirstResponderTest = testing::UiTest;

TEST_F(FirstResponderTest, AControllerAsFirstResponderIsNoViewAndNoInput) {
  auto controller = std::make_shared<AnsweringController>();
  ASSERT_TRUE(controller->becomeFirstResponder());
  EXPECT_EQ(Responder::currentFirstResponder(), controller.get());
  EXPECT_EQ(Responder::currentFirstResponderView(), nullptr);
  EXPECT_EQ(TextInput::beingEdited(), nullptr);
  // Gives up the status while the controller is still alive, so that nothing stays first responder
  // after this test.
  controller->resignFirstResponder();
}

using TextFieldClearTest = testing::UiTest;

TEST_F(TextFieldClearTest, ClearingOnBeginEditingPostsTheTextSetNotification) {
  auto field = TextField::create(Rect(10, 10, 300, 40));
  root_->addSubview(field);
  // Set before the observer is registered, so this call's own notification is not counted.
  field->setText("旧的");
  field->setClearsOnBeginEditing(true);
  int posted = 0;
  auto observer = base::NotificationCenter::defaultCenter().observe(
      Keyboard::kTextInputTextSetNotification, [&](const base::Notification& n) {
        // One number checks both count and timing: a post while the field is first responder adds
        // 1, any other adds 100. A single post made too early would give 100, two timely ones 2,
        // and just one timely post gives 1.
        if (n.sender == field.get()) posted += field->isFirstResponder() ? 1 : 100;
      });
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(posted, 1) << "posted once, while the field is the one edited";
}

}  // namespace
}  // namespace ui
