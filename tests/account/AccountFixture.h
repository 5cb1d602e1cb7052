#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/AccountScreens.h"
#include "account/ProfileViewController.h"
#include "core/session/UserInfo.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/RootTabBarViewController.h"
#include "user/UserScreenFixture.h"

namespace support {

// The account centre as the application shows it: the three-tab frame in the key window with the "我"
// tab selected, against the loopback server. Screens the tab opens are presented by the frame.
class AccountFixture : public UserScreenFixture {
 protected:
  static constexpr const char* kUser = "10086";

  void SetUp() override {
    UserScreenFixture::SetUp();
    registerAccountScreens();
  }

  void TearDown() override {
    ui::AlertView::dismissAllForReset();
    tabBar_.reset();
    UserScreenFixture::TearDown();
  }

  // What a login leaves behind, with the record filled as the login's own user-record refresh does.
  void logInAs(const std::string& userId = kUser) {
    logIn(userId);
    auto record = UserInfoHolder::userInfo();
    record->setUserId(userId);
    record->setIsLogin("1");
  }

  // Shows the frame on the "我" tab and lets it appear; `refreshes` is how many "1009" the server must
  // have seen by then.
  std::shared_ptr<ProfileViewController> showTab(std::size_t refreshes = 0) {
    tabBar_ = RootTabBarViewController::create();
    tabBar_->setSelectedIndex(2);
    window_ = showInWindow(tabBar_);
    driver().runUntilIdle();
    if (refreshes > 0) {
      EXPECT_TRUE(waitForRequests("1009", refreshes));
    }
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->selectedViewController());
    return navigation
               ? std::dynamic_pointer_cast<ProfileViewController>(navigation->viewControllers().front())
               : nullptr;
  }

  // The root of the navigation controller the frame presents now, if any.
  std::shared_ptr<ui::ViewController> presentedScreen() const {
    auto navigation =
        tabBar_ ? std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->presentedViewController())
                : nullptr;
    return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front()
                                                                : nullptr;
  }
  template <class T>
  std::shared_ptr<T> presented() const {
    return std::dynamic_pointer_cast<T>(presentedScreen());
  }
  std::string presentedTitle() const {
    auto screen = presentedScreen();
    return screen ? screen->title() : std::string();
  }
  void closePresented() {
    if (tabBar_ && tabBar_->presentedViewController()) tabBar_->dismissViewController(false);
    driver().runUntilIdle();
  }

  // Taps the left bar item of the presented screen.
  void tapPresentedBackItem() {
    auto navigation =
        tabBar_ ? std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->presentedViewController())
                : nullptr;
    ASSERT_TRUE(navigation);
    const auto& items = navigation->navigationBar()->leftItemViews();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(driver().tap(items.front()));
    driver().runUntilIdle();
  }

  // The alert on screen: its title, or the empty text.
  static std::string alertTitle() {
    auto alert = ui::AlertView::currentAlert();
    return alert ? alert->title() : std::string();
  }

  static std::string golden(const std::string& name) {
    return std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png";
  }
  void expectPicture(const std::string& name) {
    driver().runUntilIdle();
    const std::string shot = driver().snapshot(name + ".png");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(testing::ImageCompare::matches(shot, golden(name)));
  }

  std::shared_ptr<RootTabBarViewController> tabBar_;
};

}  // namespace support
