/*
 * Checks the badge loaded from its layout: an image and a title over it, both filling the badge.
 * The first test looks at it as loaded, the second gives it a row's frame on three screen sizes
 * and checks that both parts follow after layout in a window.
 */
#include "core/widgets/IdentifyView.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

class IdentifyViewTest : public testing::AppTest {};

TEST_F(IdentifyViewTest, LayoutGivesAnImageFillingTheBadgeWithTheTitleCentredOverIt) {
  auto badge = IdentifyView::loadFromNib();
  ASSERT_NE(badge->backImg(), nullptr);
  ASSERT_NE(badge->titleName(), nullptr);
  EXPECT_EQ(badge->frame().size, IdentifyView::kNibSize);
  EXPECT_EQ(badge->backImg()->frame(), badge->bounds());
  EXPECT_EQ(badge->titleName()->frame(), badge->bounds());
  EXPECT_EQ(badge->titleName()->textAlignment(), ui::TextAlignment::center);
  EXPECT_EQ(badge->titleName()->numberOfLines(), 0) << "the rows' titles have two lines";
  // The size is asserted first because the two lines below index into the list; later subviews are
  // drawn over earlier ones.
  ASSERT_EQ(badge->subviews().size(), 2u);
  EXPECT_EQ(badge->subviews()[0], badge->backImg()) << "the image lies under the title";
  EXPECT_EQ(badge->subviews()[1], badge->titleName());
}

TEST_F(IdentifyViewTest, ImageAndTitleFollowTheFrameTheRowsGiveOnEveryScreen) {
  for (ui::Size screenSize : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    ui::Screen::main().setSize(screenSize);
    // The row scales widths by sw / 320 and heights by sh / 568. At 320 × 568 the badge is at x =
    // 320 − 15 − 36 = 269 and measures 36 × 38; at 375 × 667 it is about 42.19 × 44.62 at x ≈
    // 315.23.
    const double sw = screenSize.width, sh = screenSize.height;
    auto screen = ui::ViewController::create();
    auto badge = IdentifyView::loadFromNib();
    // As a product row places its right badge.
    badge->setFrame(ui::Rect(sw - 15 * sw / 320 - 36 * sw / 320, 0, 36 * sw / 320, 38 * sh / 568));
    badge->backImg()->setImage(ui::Image::named("borrow_safeguard"));
    badge->titleName()->setText("本息\n保障");
    badge->titleName()->setFont(ui::Font::systemFontOfSize(12 * sh / 568));
    screen->view()->addSubview(badge);
    auto window = showInWindow(screen);

    EXPECT_EQ(badge->backImg()->frame(), badge->bounds()) << screenSize;
    EXPECT_EQ(badge->titleName()->frame(), badge->bounds()) << screenSize;
    EXPECT_TRUE(driver().showsText("本息\n保障")) << screenSize;
    // Each pass uses the same title, so this window is hidden before the next one; a badge left
    // showing could satisfy the next text check.
    window->setHidden(true);
  }
}

}  // namespace
