/*
 * Checks the shared message display: how long a message stays, what replaces it, how its text
 * wraps and that touches go through it. Messages are shown through static calls, while shared()
 * gives the view whose form, label and place in the window are inspected. Time moves when a test
 * calls advance, so expiry is checked to a hundredth of a second. Error and success messages end
 * by themselves; a status message waits for dismiss.
 */
#include "platform/ui/controllers/MessageHUD.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ControllerTestSupport.h"

namespace ui::testing {
namespace {

class MessageHUDTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    screen_ = screen("R");
    window_->setRootViewController(screen_);
  }
  std::shared_ptr<RecordingController> screen_;
};

TEST_F(MessageHUDTest, ErrorFormShowsOverTheWindowAndHidesItselfAfterItsTime) {
  MessageHUD::showErrorWithStatus("无可用网络");
  auto hud = MessageHUD::shared();
  EXPECT_TRUE(MessageHUD::isVisible());
  EXPECT_EQ(hud->superview(), window_);
  EXPECT_EQ(hud->form(), MessageHUD::Form::error);
  EXPECT_EQ(hud->statusLabel()->text(), "无可用网络");
  const double duration = MessageHUD::displayDurationForString("无可用网络");
  advance(duration - 0.01);
  EXPECT_TRUE(MessageHUD::isVisible());
  advance(0.01);
  EXPECT_FALSE(MessageHUD::isVisible());
}

TEST_F(MessageHUDTest, DisplayTimeGrowsWithTheTextWithinBounds) {
  struct Case {
    std::string text;
    double seconds;
  };
  // The empty text and the five-character one both get the 1.5 second minimum, 30 characters get
  // 2.3, and 200 stop at the 5 second maximum.
  const Case cases[] = {
      {"", 1.5},
      {"请输入账号", 1.5},
      {std::string(30, 'x'), 2.3},
      {std::string(200, 'x'), 5.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MessageHUD::displayDurationForString(c.text), c.seconds) << c.text;
}

TEST_F(MessageHUDTest, NewMessageReplacesTheShownOneAndRestartsItsTime) {
  MessageHUD::showErrorWithStatus("服务器繁忙,请稍后再试");
  advance(1.4);
  MessageHUD::showSuccessWithStatus("投资成功");
  EXPECT_EQ(MessageHUD::shared()->form(), MessageHUD::Form::success);
  // This is 2.8 seconds after the first message but 1.4 into the second, which has 1.5 of its own;
  // the next 0.1 ends it.
  advance(1.4);
  EXPECT_TRUE(MessageHUD::isVisible());
  advance(0.1);
  EXPECT_FALSE(MessageHUD::isVisible());
  ASSERT_EQ(MessageHUD::history().size(), 2u);
  EXPECT_EQ(MessageHUD::history()[0].text, "服务器繁忙,请稍后再试");
  EXPECT_EQ(MessageHUD::history()[1].form, MessageHUD::Form::success);
}

TEST_F(MessageHUDTest, TouchesPassThroughToTheScreen) {
  auto button = Button::create(Rect(0, 0, 320, 568));
  screen_->view()->addSubview(button);
  MessageHUD::showErrorWithStatus("请输入账号");
  EXPECT_EQ(window_->hitTest(Point{160, 284}), button);
}

TEST_F(MessageHUDTest, StatusFormStaysUntilDismissed) {
  MessageHUD::showWithStatus("加载中");
  // Ten seconds is twice the longest timed message, so no timer is running for this form.
  advance(10);
  EXPECT_TRUE(MessageHUD::isVisible());
  MessageHUD::dismiss();
  EXPECT_FALSE(MessageHUD::isVisible());
}

// A message fits its label whole and, when it wraps, on lines of even length: never a last character or
// two alone on a line of their own.
TEST_F(MessageHUDTest, AMessageFitsItsLabelOnEvenLines) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"无可用网络", 1},
      {"可投的金额有误,请重新输入!", 1},
      {"您的账户余额不足以完成这笔投资，请先充值后再来投资，或者减少投资的金额", 3},
      {"您的账户余额不足以完成这笔投资，请先充值后再来投资，或者减少投资的金额。如有疑问请联系客服", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MessageHUD::showErrorWithStatus(c.text);
    auto hud = MessageHUD::shared();
    auto label = hud->statusLabel();
    const Rect frame = label->frame();
    // The huge height leaves the label free to report what the text needs at its present width.
    const Size needed = label->sizeThatFits(Size{frame.width(), 1e6});
    EXPECT_LE(needed.width, frame.width());
    EXPECT_LE(needed.height, frame.height());
    const Rect onScreen = label->convertRectToView(label->bounds(), nullptr);
    EXPECT_GE(onScreen.minX(), 0);
    EXPECT_LE(onScreen.maxX(), window_->bounds().width());
    const Size oneLine = label->sizeThatFits(Size{1e6, 1e6});
    // The line count comes from heights: a label three times as tall as the unwrapped text has 3
    // lines. Rounding absorbs small fractions.
    const int lines = static_cast<int>(std::lround(frame.height() / oneLine.height));
    EXPECT_EQ(lines, c.lines);
    // All the lines together are no wider than the text on one line and a character per line.
    EXPECT_LE(lines * frame.width() - oneLine.width, lines * label->font().pointSize())
        << lines << " lines of " << frame.width() << " for " << oneLine.width;
    MessageHUD::dismiss();
  }
}

}  // namespace
}  // namespace ui::testing
