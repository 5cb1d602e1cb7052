/*
 * Exercises the overlay helpers on screens shown in test windows, reading the result back through
 * ui::ProgressHUD and the driver and moving the driver's clock to see timed overlays go. The
 * target decides the outcome: a given view carries the overlay itself, a call without a view uses
 * the last window, and hiding has to name the same target as showing.
 */
#include "core/widgets/HudShortcuts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/ImageView.h"

namespace {

class HudShortcutsTest : public testing::AppTest {
 protected:
  // A screen in its own window; returns its view.
  std::shared_ptr<ui::View> showScreen() {
    auto screen = ui::ViewController::create();
    windows_.push_back(showInWindow(screen));
    return screen->view();
  }

  // Windows in the order they were shown, so back() is the one that calls without a view should
  // pick.
  std::vector<std::shared_ptr<ui::Window>> windows_;
};

TEST_F(HudShortcutsTest, ShowMessageToViewPutsABusyOverlayWithTheTextOnThatView) {
  auto view = showScreen();
  auto hud = HudShortcuts::showMessageToView("正在登录...", view);

  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(ui::ProgressHUD::HUDForView(view), hud);
  EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::indeterminate);
  EXPECT_TRUE(hud->removeFromSuperViewOnHide());
  EXPECT_FALSE(hud->dimBackground());
  EXPECT_TRUE(driver().showsText("正在登录..."));
  EXPECT_THAT(driver().hudMessages(), ::testing::ElementsAre("正在登录..."));
}

TEST_F(HudShortcutsTest, HideHUDForViewTakesTheOverlayOffItsView) {
  auto view = showScreen();
  auto hud = HudShortcuts::showMessageToView("加载中", view);
  HudShortcuts::hideHUDForView(view);

  EXPECT_EQ(ui::ProgressHUD::HUDForView(view), nullptr);
  EXPECT_EQ(hud->superview(), nullptr);
  EXPECT_FALSE(driver().showsText("加载中"));
  HudShortcuts::hideHUDForView(view);  // none left: nothing happens
}

TEST_F(HudShortcutsTest, NullViewMeansTheLastWindowSoHidingWithTheScreensViewLeavesItOn) {
  auto view = showScreen();
  // A second window is needed to tell the last one from the first.
  auto second = showScreen();
  auto hud = HudShortcuts::showMessage("提交中");

  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->superview(), windows_.back());
  // The overlay is a child of the window, and this call looks on the screen's view inside it, so
  // it finds nothing to remove. The hideHUD() below names the window again and does remove it.
  HudShortcuts::hideHUDForView(second);
  EXPECT_TRUE(driver().showsText("提交中")) << "the overlay sits on the window, not on the screen's view";
  HudShortcuts::hideHUD();
  EXPECT_FALSE(driver().showsText("提交中"));
}

TEST_F(HudShortcutsTest, IconOverlaysShowTheirIconAndHideThemselvesAfterPointSevenSeconds) {
  struct Case {
    void (*show)(const std::string&, const std::shared_ptr<ui::View>&);
    const char* icon;
  };
  const Case cases[] = {{HudShortcuts::showErrorToView, "ProgressHUD.bundle/error.png"},
                        {HudShortcuts::showSuccessToView, "ProgressHUD.bundle/success.png"}};
  auto view = showScreen();
  for (const auto& c : cases) {
    c.show("操作完成", view);
    auto hud = ui::ProgressHUD::HUDForView(view);
    ASSERT_NE(hud, nullptr) << c.icon;
    EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::customView) << c.icon;
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
    ASSERT_NE(icon, nullptr) << c.icon;
    ASSERT_NE(icon->image(), nullptr) << c.icon;
    EXPECT_EQ(icon->image()->name(), c.icon);
    EXPECT_FALSE(icon->image()->isPlaceholder()) << "our own icon file is found for " << c.icon;
    EXPECT_EQ(ui::ProgressHUD::history().back().customImageName, c.icon);
    EXPECT_TRUE(driver().showsText("操作完成"));

    // The two steps bracket the 0.7 s delay: at 0.69 s the text must still show, at 0.71 s it must
    // be gone. The next case then starts on a view with no overlay left.
    driver().advance(0.69);
    EXPECT_TRUE(driver().showsText("操作完成")) << c.icon;
    driver().advance(0.02);
    EXPECT_FALSE(driver().showsText("操作完成")) << c.icon;
    EXPECT_EQ(hud->superview(), nullptr) << c.icon;
  }
}

TEST_F(HudShortcutsTest, IconShortcutsWithoutAViewUseTheLastWindow) {
  showScreen();
  HudShortcuts::showError("网络错误");
  EXPECT_NE(ui::ProgressHUD::HUDForView(windows_.back()), nullptr);
  // Waiting out the whole delay removes the error before the success appears on the same window;
  // the last check depends on it.
  driver().advance(HudShortcuts::kIconHideDelay);
  HudShortcuts::showSuccess("保存成功");
  EXPECT_TRUE(driver().showsText("保存成功"));
  EXPECT_FALSE(driver().showsText("网络错误"));
}

TEST_F(HudShortcutsTest, WithoutAnyWindowNothingIsShownAndNothingFails) {
  EXPECT_EQ(HudShortcuts::showMessage("加载中"), nullptr);
  HudShortcuts::hideHUD();
  HudShortcuts::showError("失败");
  HudShortcuts::showSuccess("成功");
  // One second is longer than the icon delay, so a hide left pending by the calls above would run
  // here.
  driver().advance(1);
  EXPECT_TRUE(driver().hudMessages().empty());
}

}  // namespace
