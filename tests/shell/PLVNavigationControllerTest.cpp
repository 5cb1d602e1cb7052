/*
 * Checks the look of the navigation controller that wraps the tab bar frame, and that the frame is
 * its top screen. The in-memory stores are installed after the base set-up and before the test
 * builds the frame.
 */
#include "shell/PLVNavigationController.h"

#include <gtest/gtest.h>

#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "shell/RootTabBarViewController.h"

namespace {

// The frame's home page asks for its data at once, which reads the stores: this test installs its own.
class PLVNavigationControllerTest : public testing::AppTest {
 protected:
  void SetUp() override {
    testing::AppTest::SetUp();
    store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
    store::CredentialStore::installStandard(store::CredentialStore::openInMemory());
  }
  void TearDown() override {
    // The stores are reset last, so they are still installed while the base tear-down runs.
    testing::AppTest::TearDown();
    store::SettingsStore::resetStandardForTesting();
    store::CredentialStore::resetStandardForTesting();
  }
};

TEST_F(PLVNavigationControllerTest, WrapsTheFrameUnderADarkBarWithWhiteTitles) {
  auto tabBar = RootTabBarViewController::create();
  auto navigation = PLVNavigationController::initWithRootViewController(tabBar);
  // The bar is read back while hidden, so its look must not depend on being shown.
  navigation->setNavigationBarHidden(true);
  auto window = showInWindow(navigation);

  EXPECT_EQ(navigation->topViewController(), tabBar);
  auto bar = navigation->navigationBar();
  EXPECT_FALSE(bar->isTranslucent());
  EXPECT_EQ(bar->barStyle(), ui::BarStyle::black);
  EXPECT_EQ(bar->titleTextAttributes().font, ui::Font::systemFontOfSize(19));
  EXPECT_EQ(bar->titleTextAttributes().color, ui::Color::whiteColor());
  // This is the first tab's item title, so seeing it proves the wrapped frame was really drawn.
  EXPECT_TRUE(driver().showsText("精选"));
}

}  // namespace
