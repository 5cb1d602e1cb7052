/*
 * Checks a switch that carries a text for each state, shown in a window and worked through the app
 * driver as a user would. `SetUp` builds one 130 by 35 switch, starting off, with its own texts
 * and tints. The tests then change its state by a tap or from code and compare what is shown,
 * reported and laid out.
 */
#include "platform/ui/views/TextSwitch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
namespace {

class TextSwitchTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto screen = ViewController::make<ViewController>();
    toggle_ = TextSwitch::create(Rect(150, 100, 130, 35));
    toggle_->setOnText("关闭自动投标");
    toggle_->setOffText("开启自动投标");
    toggle_->setTintColor(Color::rgb255(0x99, 0x99, 0x99));
    toggle_->setOnTintColor(Color::rgb255(0x35, 0x91, 0x40));
    screen->view()->addSubview(toggle_);
    showInWindow(screen);
  }
  std::shared_ptr<TextSwitch> toggle_;
};

TEST_F(TextSwitchTest, KeepsTheFrameItIsGivenUnlikeTheFixedSwitch) {
  EXPECT_EQ(toggle_->frame(), Rect(150, 100, 130, 35));
  toggle_->setFrame(Rect(0, 0, 90, 20));
  EXPECT_EQ(toggle_->frame().size, (Size{90, 20}));
}

TEST_F(TextSwitchTest, ShowsTheTextOfItsStateAndATapFlipsIt) {
  EXPECT_TRUE(driver().showsText("开启自动投标"));
  EXPECT_FALSE(driver().showsText("关闭自动投标"));
  std::vector<bool> changes;
  toggle_->addAction([&](Control& c) { changes.push_back(static_cast<Switch&>(c).isOn()); },
                     ControlEvents::valueChanged);
  ASSERT_TRUE(driver().tap("开启自动投标"));
  EXPECT_TRUE(toggle_->isOn());
  EXPECT_TRUE(driver().showsText("关闭自动投标"));
  toggle_->setOn(false);  // in code: silent
  // One entry: the tap reported true, and `setOn(false)` added nothing.
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_EQ(toggle_->currentText(), "开启自动投标");
}

TEST_F(TextSwitchTest, TheKnobAndTheTextChangeSidesWithTheState) {
  struct Case {
    bool on;
    bool knobOnTheRight;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    toggle_->setOn(c.on);
    const Rect knob = toggle_->knobRect();
    const Rect text = toggle_->textRect();
    EXPECT_EQ(knob.height(), 31);
    // Half of the height 35, so the 31 point knob leaves 2 points above and below.
    EXPECT_EQ(knob.midY(), 17.5);
    // 65 is the middle of the 130 point width: on puts the knob right of it and the text left, off
    // the reverse.
    EXPECT_EQ(knob.midX() > 65, c.knobOnTheRight) << c.on;
    EXPECT_FALSE(knob.intersects(text)) << c.on;
    EXPECT_EQ(text.midX() < 65, c.knobOnTheRight) << c.on;
  }
}

TEST_F(TextSwitchTest, ItsTintIsTheOffTrackAndDefaultsToGrey) {
  EXPECT_EQ(toggle_->offTintColor(), Color::rgb255(0x99, 0x99, 0x99));
  // 153 is 0x99, the same grey `SetUp` sets, so the default is read from a new switch that was
  // given no tint.
  EXPECT_EQ(TextSwitch::create()->offTintColor(), Color::rgb255(153, 153, 153));
  EXPECT_EQ(toggle_->onTintColor(), Color::rgb255(0x35, 0x91, 0x40));
}

}  // namespace
}  // namespace ui
