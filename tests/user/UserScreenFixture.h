#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/api/NSStringEncryptDES.h"
#include "core/session/AppDefaultUtil.h"
#include "core/widgets/GestureLockView.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ShellRouting.h"
#include "support/ShellFixture.h"

namespace support {

// A user screen presented the way the application opens it, inside a navigation controller over a plain
// root screen in the key window, against the loopback server. The frame hook replaces the window's root
// with a fresh tab bar, as the application delegate does.
class UserScreenFixture : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ShellRouting::installTabFrame = [this](int tab) {
      auto tabBar = RootTabBarViewController::create();
      tabBar->setSelectedIndex(tab);
      if (window_) window_->setRootViewController(tabBar);
      framesInstalled_.push_back(tab);
    };
  }

  void TearDown() override {
    ShellRouting::installTabFrame = nullptr;
    window_.reset();
    presenter_.reset();
    ShellFixture::TearDown();
  }

  // Presents `screen` as the root of a new navigation controller and lets it appear.
  template <class T>
  std::shared_ptr<T> present(std::shared_ptr<T> screen) {
    presenter_ = ui::ViewController::create();
    window_ = showInWindow(presenter_);
    presenter_->presentViewController(ui::NavigationController::initWithRootViewController(screen), false);
    driver().runUntilIdle();
    return screen;
  }

  // The navigation controller that holds the presented screens, if one is still presented.
  std::shared_ptr<ui::NavigationController> presentedStack() const {
    return presenter_
               ? std::dynamic_pointer_cast<ui::NavigationController>(presenter_->presentedViewController())
               : nullptr;
  }

  // Taps the left item of the bar of the screen on top of the presented stack.
  void tapBackItem() {
    auto stack = presentedStack();
    ASSERT_TRUE(stack);
    const auto& views = stack->navigationBar()->leftItemViews();
    ASSERT_FALSE(views.empty());
    EXPECT_TRUE(driver().tap(views.front()));
    driver().runUntilIdle();
  }

  std::size_t requestCount(const std::string& opt) const { return server_->requestsWithOpt(opt).size(); }
  // Waits, bounded, for the server to have seen `count` requests of the code and their answers to arrive.
  bool waitForRequests(const std::string& opt, std::size_t count = 1) {
    const bool seen = runUntil([&] { return requestCount(opt) >= count; });
    driver().runUntilIdle();
    return seen;
  }

  bool showedMessage(const std::string& text) const {
    const auto messages = driver_const().hudMessages();
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  std::string lastMessage() const {
    const auto& history = ui::MessageHUD::history();
    return history.empty() ? std::string() : history.back().text;
  }

  // A valid access token already held, so that a request goes out without the token request first
  // (which is what meets an unreachable network before the screen's own request would).
  void holdValidToken() {
    store::CredentialStore::standard().set("access_token", "T0");
    server_->acceptToken("T0", 3600);
    store::SettingsStore::standard().setString(
        "expire_time",
        base::formatDate(clock().now() + 3600, "yyyyMMddHHmmss", base::TimeZone::fixed(kUtc8)));
  }

  // The password as the stand-in's field key enciphers it.
  static std::string cipherOf(const std::string& password) {
    return NSStringEncryptDES::encrypt3DESKey(password, base::BuildSettings::current().fieldKey);
  }

  // Makes the field cipher fail: a key of fewer than 8 bytes enciphers nothing.
  static void breakFieldCipher() {
    auto settings = base::BuildSettings::current();
    settings.fieldKey = "short";
    base::BuildSettings::install(settings);
  }

  // A finger drawn over the grid's nodes in order, lifted on the last.
  void drawPattern(const std::shared_ptr<GestureLockView>& grid, const std::vector<int>& nodes) {
    // A person waits for the screen to settle before drawing on it.
    driver().waitForTransitions();
    auto window = ui::Application::shared().keyWindow();
    ASSERT_TRUE(window && grid && !nodes.empty());
    window->layoutIfNeeded();
    auto centre = [&](int node) {
      return grid->contentView()->convertPointToView(
          grid->buttons()[static_cast<std::size_t>(node)]->center(), nullptr);
    };
    ui::TouchSequence touch(window, centre(nodes.front()));
    for (std::size_t i = 1; i < nodes.size(); ++i) touch.moveTo(centre(nodes[i]));
    touch.end();
    driver().runUntilIdle();
  }

  AppDefaultUtil& defaults() { return AppDefaultUtil::sharedInstance(); }
  const testing::Driver& driver_const() const { return const_cast<UserScreenFixture*>(this)->driver(); }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> presenter_;
  std::vector<int> framesInstalled_;
};

}  // namespace support
