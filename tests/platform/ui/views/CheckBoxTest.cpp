/*
 * Drives a check box in a real window by tapping its title, and compares its checked state, its
 * image, its delegate and its valueChanged actions. The fixture builds a screen with one box and a
 * recording delegate before each test. A tap has to reach both kinds of listener, while a change
 * made in code reaches neither the delegate nor the tap path.
 */
#include "platform/ui/views/CheckBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
namespace {

// Keeps the value passed to the callback next to the one read from the box at that moment, so a
// test can tell whether the state was changed before the delegate was called.
class RecordingDelegate : public CheckBoxDelegate {
 public:
  void didSelectedCheckBoxChecked(CheckBox& checkBox, bool checked) override {
    heard.push_back(checked);
    stateWhenHeard.push_back(checkBox.isChecked());
  }
  std::vector<bool> heard;
  std::vector<bool> stateWhenHeard;
};

class CheckBoxTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, since the screen and window below are built on what it prepares.
    AppTest::SetUp();
    auto screen = ViewController::make<ViewController>();
    box_ = CheckBox::create(Rect(80, 205, 100, 30));
    box_->setImageForState(Image::filled(Color::whiteColor(), {16, 16}), ControlState::normal);
    box_->setImageForState(Image::filled(Color::redColor(), {16, 16}), ControlState::selected);
    box_->setTitleForState("接受条款", ControlState::normal);
    box_->setDelegate(delegate_);
    screen->view()->addSubview(box_);
    showInWindow(screen);
  }

  std::shared_ptr<CheckBox> box_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(CheckBoxTest, ATapFlipsItTellsTheDelegateAndShowsTheStatesImage) {
  EXPECT_FALSE(box_->isChecked());
  std::vector<bool> changes;
  box_->addAction([&](Control& c) { changes.push_back(static_cast<CheckBox&>(c).isChecked()); },
                  ControlEvents::valueChanged);
  ASSERT_TRUE(driver().tap("接受条款"));
  EXPECT_TRUE(box_->isChecked());
  EXPECT_EQ(box_->currentImage(), box_->imageForState(ControlState::selected));
  driver().advance(1);
  ASSERT_TRUE(driver().tap("接受条款"));
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(box_->currentImage(), box_->imageForState(ControlState::normal));
  EXPECT_EQ(delegate_->heard, (std::vector<bool>{true, false}));
  // Equal lists mean the box already held the new state at each call.
  EXPECT_EQ(delegate_->stateWhenHeard, delegate_->heard);
  EXPECT_EQ(changes, delegate_->heard);
}

TEST_F(CheckBoxTest, SettingItInCodeTellsNobody) {
  box_->setChecked(true);
  EXPECT_TRUE(box_->isChecked());
  EXPECT_TRUE(delegate_->heard.empty());
}

TEST_F(CheckBoxTest, ADisabledBoxRefusesTheTapAndKeepsItsState) {
  box_->setEnabled(false);
  auto result = driver().tryTap("接受条款");
  EXPECT_FALSE(result.tapped);
  // The driver gives the reason for its refusal, so a box that was merely not found would fail
  // here.
  EXPECT_EQ(result.failure, ::testing::TapFailure::disabled);
  EXPECT_FALSE(box_->isChecked());
  EXPECT_TRUE(delegate_->heard.empty());
}

TEST_F(CheckBoxTest, TheTitleStandsRightOfTheImageWithTheGap) {
  box_->layoutIfNeeded();
  const Rect image = box_->imageView()->frame();
  const Rect title = box_->titleLabel()->frame();
  EXPECT_EQ(image.minX(), 0);
  EXPECT_DOUBLE_EQ(title.minX(), image.maxX() + CheckBox::kTitleGap);
}

TEST_F(CheckBoxTest, ADelegateThatIsGoneIsNotCalled) {
  // Drops the fixture's reference; the tap must still flip the box with nobody left to tell.
  delegate_.reset();
  ASSERT_TRUE(driver().tap("接受条款"));
  EXPECT_TRUE(box_->isChecked());
}

}  // namespace
}  // namespace ui
