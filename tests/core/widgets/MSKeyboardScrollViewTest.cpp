/*
 * Types into fields and dismisses the keyboard in a test app, and pins how the scroll view makes
 * room for it. showForm puts one field inside the view and one beside it, and has to run before a
 * test uses either. The expected numbers follow one chain: the keyboard's overlap with the view
 * becomes the bottom inset, the height left over is the free space, and the ideal offset places
 * the field within that space.
 */
#include "core/widgets/MSKeyboardScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/TextField.h"

namespace {

class MSKeyboardScrollViewTest : public testing::AppTest {
 protected:
  // A form: the scroll view at `frame` on a screen, its content 1000 points high, a field in it at
  // `fieldY`, and a field outside it at the top of the screen.
  void showForm(ui::Rect frame, double fieldY) {
    auto screen = ui::ViewController::create();
    scroll_ = MSKeyboardScrollView::create(frame);
    scroll_->setContentSize({frame.width(), 1000});
    field_ = ui::TextField::create(ui::Rect(10, fieldY, frame.width() - 20, 30));
    field_->setPlaceholder("金额");
    scroll_->addSubview(field_);
    outside_ = ui::TextField::create(ui::Rect(10, 0, 100, 20));
    outside_->setPlaceholder("外部");
    screen->view()->addSubview(scroll_);
    screen->view()->addSubview(outside_);
    showInWindow(screen);
    // Scrolled so that the field shows near the bottom, where the keyboard will cover it.
    scroll_->setContentOffset({0, std::max(0.0, fieldY + 60 - frame.height())});
  }

  std::shared_ptr<MSKeyboardScrollView> scroll_;
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::TextField> outside_;
};

// The size asked for is kept apart from the size in force, which takes the larger of asked and
// frame for width and height separately: {300, 900} in a 320 by 400 frame gives {320, 900}.
TEST_F(MSKeyboardScrollViewTest, ContentIsNeverSmallerThanTheFrame) {
  auto scroll = MSKeyboardScrollView::create(ui::Rect(0, 0, 320, 400));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 400})) << "a view made without content takes its bounds";

  scroll->setContentSize({100, 100});
  EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 400}));
  EXPECT_EQ(scroll->originalContentSize(), (ui::Size{100, 100}));
  scroll->setContentSize({300, 900});
  EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 900}));

  scroll->setFrame(ui::Rect(0, 0, 320, 1000));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 1000}));
  scroll->setFrame(ui::Rect(0, 0, 200, 300));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{300, 900})) << "the size asked for comes back";
}

// The offset is top - floor((space - height) / 2), not below 0. Once top + space passes the
// content's end, the answer is content height - space instead, so it jumps: top 790 gives 790 - 85
// = 705, while top 810 reaches 1010 of 1000 and gives 800, not 725.
TEST_F(MSKeyboardScrollViewTest, IdealOffsetCentresTheFieldWithinTheContent) {
  struct Case {
    double top, height, space, want;
  };
  const Case cases[] = {
      {0, 30, 200, 0},                            // at the very top
      {400, 30, 200, 315},                        // centred: 400 - floor(170 / 2)
      {790, 30, 200, 705}, {810, 30, 200, 800},   // near the end: the space ends at the content's end
      {900, 30, 200, 800}, {400, 300, 200, 400},  // taller than the space: its top at the top
      {700, 30, 350, 650},
  };
  auto scroll = MSKeyboardScrollView::create(ui::Rect(0, 0, 320, 480));
  scroll->setContentSize({320, 1000});
  for (const auto& c : cases) {
    auto field = ui::View::create(ui::Rect(0, c.top, 100, c.height));
    scroll->addSubview(field);
    EXPECT_EQ(scroll->idealOffsetForViewWithSpace(*field, c.space), c.want) << c.top << " " << c.height;
    // The same answer must come back at offset 250; a calculation from the field's place on screen
    // would be off by that much.
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(scroll->idealOffsetForViewWithSpace(*field, c.space), c.want) << "in content positions";
    scroll->setContentOffset({0, 0});
    field->removeFromSuperview();
  }
  auto group = ui::View::create(ui::Rect(0, 500, 320, 200));
  auto nested = ui::View::create(ui::Rect(0, 20, 100, 30));
  group->addSubview(nested);
  scroll->addSubview(group);
  EXPECT_EQ(scroll->idealOffsetForViewWithSpace(*nested, 200), 520 - 85);
}

// Free space is the frame height less the keyboard's 216, and the 64 top inset is not taken off:
// 480 - 216 = 264. There 700 + 264 stays within 1000, giving 700 - floor(234 / 2) = 583. At 568
// the space is 352, 700 + 352 passes the end, and the offset is 648.
TEST_F(MSKeyboardScrollViewTest, EditingAFieldInsetsTheKeyboardAndScrollsTheFieldIntoTheFreeSpace) {
  struct Case {
    ui::Size screen;
    double offset;
  };
  // The field at 700 of 1000: centred in the 264 points left free on the small screen; on the others
  // the free space reaches past the content's end, so it ends there.
  const Case cases[] = {{{320, 480}, 700 - 117}, {{320, 568}, 1000 - 352}, {{375, 667}, 1000 - 451}};
  for (const auto& c : cases) {
    ui::Screen::main().setSize(c.screen);
    showForm(ui::Rect(0, 0, c.screen.width, c.screen.height), 700);
    scroll_->setContentInset({64, 0, 0, 0});

    ASSERT_TRUE(driver().type(field_, "100"));
    EXPECT_TRUE(scroll_->keyboardVisible());
    EXPECT_EQ(scroll_->contentInset(), (ui::EdgeInsets{64, 0, ui::Keyboard::kHeight, 0})) << c.screen;
    EXPECT_EQ(scroll_->contentOffset().y, c.offset) << c.screen;
    EXPECT_TRUE(scroll_->priorInsetSaved());

    driver().dismissKeyboard();
    EXPECT_FALSE(scroll_->keyboardVisible());
    EXPECT_EQ(scroll_->contentInset(), (ui::EdgeInsets{64, 0, 0, 0}))
        << c.screen << ": the inset from before";
    EXPECT_FALSE(scroll_->priorInsetSaved());
    ui::Application::shared().windows().back()->setHidden(true);
  }
}

// The view starts 64 points down, so the keyboard's top at screen y 352 is 288 in the view. Both
// end at the screen's bottom, so the full 216 is covered.
TEST_F(MSKeyboardScrollViewTest, KeyboardRectIsInTheViewsCoordinates) {
  showForm(ui::Rect(0, 64, 320, 568 - 64), 100);
  ASSERT_TRUE(driver().type(field_, "1"));
  EXPECT_EQ(scroll_->keyboardRect(), ui::Rect(0, 568 - 216 - 64, 320, 216));
  EXPECT_EQ(scroll_->contentInsetForKeyboard().bottom, 216);
}

TEST_F(MSKeyboardScrollViewTest, AKeyboardWhollyBelowTheViewCoversNothingOfIt) {
  // The view ends at y 200 and the keyboard starts at 568 - 216 = 352, so the inset must stop at 0
  // rather than become negative.
  showForm(ui::Rect(0, 0, 320, 200), 100);
  ASSERT_TRUE(driver().type(field_, "1"));
  EXPECT_EQ(scroll_->contentInset().bottom, 0);
}

TEST_F(MSKeyboardScrollViewTest,
       WithoutAFieldInsideTheKeyboardChangesNothingAndItsGoingRestoresTheSavedInset) {
  showForm(ui::Rect(0, 40, 320, 528), 700);
  // Never saved: its going leaves zero insets.
  scroll_->setContentInset({10, 0, 0, 0});
  const ui::Point offset = scroll_->contentOffset();
  ASSERT_TRUE(driver().type(outside_, "a"));
  EXPECT_TRUE(scroll_->keyboardVisible());
  EXPECT_EQ(scroll_->contentInset(), (ui::EdgeInsets{10, 0, 0, 0}));
  EXPECT_EQ(scroll_->contentOffset(), offset);
  driver().dismissKeyboard();
  EXPECT_EQ(scroll_->contentInset(), ui::EdgeInsets{});

  // Saved at an earlier appearance with the field inside.
  scroll_->setContentInset({30, 0, 0, 0});
  ASSERT_TRUE(driver().type(field_, "1"));
  driver().dismissKeyboard();
  // Dismissal drops the priorInsetSaved flag but not the saved value: the 30 from the previous
  // appearance replaces this 5 when the keyboard goes, as typing in the outside field saves
  // nothing new.
  scroll_->setContentInset({5, 0, 0, 0});
  ASSERT_TRUE(driver().type(outside_, "b"));
  EXPECT_EQ(scroll_->contentInset(), (ui::EdgeInsets{5, 0, 0, 0}));
  driver().dismissKeyboard();
  EXPECT_EQ(scroll_->contentInset(), (ui::EdgeInsets{30, 0, 0, 0}));
}

TEST_F(MSKeyboardScrollViewTest, ATapOnTheFormOutsideTheFieldPutsTheKeyboardAway) {
  showForm(ui::Rect(0, 0, 320, 568), 40);
  ASSERT_TRUE(driver().type(field_, "1"));
  ASSERT_TRUE(field_->isFirstResponder());
  ASSERT_TRUE(driver().tap(scroll_));
  EXPECT_FALSE(field_->isFirstResponder());
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_EQ(scroll_->contentInset(), ui::EdgeInsets{});
}

TEST_F(MSKeyboardScrollViewTest, ContentChangesWhileTheKeyboardIsUpKeepTheKeyboardInset) {
  showForm(ui::Rect(0, 0, 320, 568), 100);
  ASSERT_TRUE(driver().type(field_, "1"));
  // Wiping the inset first gives the check its meaning: the 216 comes back only if setContentSize
  // works it out again. The same holds for setFrame below.
  scroll_->setContentInset({});
  scroll_->setContentSize({320, 1200});
  EXPECT_EQ(scroll_->contentInset().bottom, 216);
  scroll_->setContentInset({});
  scroll_->setFrame(ui::Rect(0, 0, 320, 500));
  // The frame now ends at 500 while the keyboard still starts at 352, so 148 points are covered.
  EXPECT_EQ(scroll_->contentInset().bottom, 216 - 68);
}

TEST_F(MSKeyboardScrollViewTest, AdjustingOnRequestScrollsOnlyWhileTheKeyboardIsUp) {
  showForm(ui::Rect(0, 0, 320, 568), 500);
  scroll_->adjustOffsetToIdealIfNeeded();
  // 500 + 60 - 568 is negative, so showForm left the offset at 0, and without a keyboard the
  // request leaves it there.
  EXPECT_EQ(scroll_->contentOffset().y, 0);
  ASSERT_TRUE(driver().type(field_, "1"));
  // Undoes the scroll that typing caused, so the offset checked below is the work of the request
  // alone.
  scroll_->setContentOffset({0, 0});
  scroll_->adjustOffsetToIdealIfNeeded();
  // The visible height less the keyboard's inset: 352, so the field is centred: 500 - floor(322 / 2).
  EXPECT_EQ(scroll_->contentOffset().y, 500 - 161);
}

}  // namespace
