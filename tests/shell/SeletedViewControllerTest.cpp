/*
 * Shows the screen in a window and checks that its root view has a white background and no
 * subviews, so anything added to it fails here.
 */
#include "shell/SeletedViewController.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Color.h"

namespace {

class SeletedViewControllerTest : public testing::AppTest {};

TEST_F(SeletedViewControllerTest, ShowsABlankWhiteScreen) {
  auto screen = ui::ViewController::make<SeletedViewController>();
  auto window = showInWindow(screen);
  EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::whiteColor());
  EXPECT_TRUE(screen->view()->subviews().empty());
}

}  // namespace
