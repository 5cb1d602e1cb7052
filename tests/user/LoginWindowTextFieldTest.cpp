/*
 * Shows the login text field in a window and checks where its icons and text lie and what a tap on
 * the right icon does. Both tests get their field from show(), which decorates it before the
 * layout pass, so the frames are read only after layout. Taps travel through the driver to the
 * right icon, and the field passes them to its delegate, whose count the test compares.
 */
#include "user/LoginWindowTextField.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/text/Font.h"

namespace {

// Counts the calls instead of setting a flag, so a tap reported twice would show as well.
class CountingDelegate : public LoginWindowTextFieldDelegate {
 public:
  void rightButtonaddTarget() override { ++taps; }
  int taps = 0;
};

class LoginWindowTextFieldTest : public testing::AppTest {
 protected:
  std::shared_ptr<LoginWindowTextField> show() {
    auto screen = ui::ViewController::create();
    window_ = showInWindow(screen);
    auto field = LoginWindowTextField::create(ui::Rect(0, 0, 280, 45));
    field->textWithleftImageRightImagePlaceName("mima", "conceal", "密码");
    screen->view()->addSubview(field);
    window_->layoutIfNeeded();
    return field;
  }
  // Kept in the fixture so that it outlives show() and can be laid out again after the icons
  // change.
  std::shared_ptr<ui::Window> window_;
};

TEST_F(LoginWindowTextFieldTest, IconsSitAtFixedPlacesAndTheTextKeepsClearOfTheLeftOne) {
  auto field = show();
  const ui::Rect bounds = field->bounds();
  EXPECT_EQ(field->leftViewRectForBounds(bounds), ui::Rect(20, 14, 18, 18));
  EXPECT_EQ(field->rightViewRectForBounds(bounds), ui::Rect(245, 14, 20, 20));
  EXPECT_EQ(field->leftImage()->frame(), ui::Rect(20, 14, 18, 18));
  EXPECT_EQ(field->rightImage()->frame(), ui::Rect(245, 14, 20, 20));
  const ui::Rect text = field->textRectForBounds(bounds);
  const ui::Rect placeholder = field->placeholderRectForBounds(bounds);
  // The text starts 9 further right and is 9 narrower, so it ends at the same right edge as the
  // placeholder.
  EXPECT_DOUBLE_EQ(text.origin.x, placeholder.origin.x + 9);
  EXPECT_DOUBLE_EQ(text.width(), placeholder.width() - 9);
  EXPECT_EQ(field->editingRectForBounds(bounds), text);
  // 38 is the right edge of the left icon, 20 + 18.
  EXPECT_GE(text.origin.x, 38);
  EXPECT_EQ(field->placeholder(), "密码");
  EXPECT_EQ(field->font(), ui::Font::boldSystemFontOfSize(18));
  EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::whileEditing);
}

TEST_F(LoginWindowTextFieldTest, RightIconTellsTheDelegateAndIsTheSelectedButton) {
  auto field = show();
  auto delegate = std::make_shared<CountingDelegate>();
  field->setDelegate1(delegate);
  ASSERT_TRUE(driver().tap(field->rightImage()));
  EXPECT_EQ(delegate->taps, 1);
  EXPECT_TRUE(field->rightImage()->isSelected());
  EXPECT_EQ(field->selectedButton(), field->rightImage());

  // Decorating again swaps the icon views; the old button is no longer selected once the new one is.
  auto oldButton = field->rightImage();
  field->textWithleftImageRightImagePlaceName("mima", "Seepassword", "密码");
  window_->layoutIfNeeded();
  EXPECT_NE(field->rightImage(), oldButton);
  EXPECT_EQ(field->rightImage()->imageForState(ui::ControlState::normal)->name(), "Seepassword");
  ASSERT_TRUE(driver().tap(field->rightImage()));
  // The new icon reaches the same delegate without a second setDelegate1().
  EXPECT_EQ(delegate->taps, 2);
  EXPECT_FALSE(oldButton->isSelected());
  EXPECT_EQ(field->selectedButton(), field->rightImage());

  // Without a delegate the tap only selects.
  field->setDelegate1({});
  ASSERT_TRUE(driver().tap(field->rightImage()));
  EXPECT_EQ(delegate->taps, 2);
}

}  // namespace
