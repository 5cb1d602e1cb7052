#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/session/UserInfo.h"
#include "core/widgets/NSStringDate.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageViewWebCache.h"
#include "platform/ui/MessageHUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/URLCache.h"
#include "support/ShellFixture.h"

namespace invest_test {

// A screen of the investing road in a navigation controller of its own window, against the stand-in's
// sample products. The user "10086" is logged in unless a test logs out.
class InvestFixture : public support::ShellFixture {
 protected:
  void SetUp() override {
    support::ShellFixture::SetUp();
    ui::MessageHUD::reset();
    ui::ProgressHUD::clearHistory();
    ui::URLCache::shared().removeAllCachedResponses();
    logInAs("10086");
  }

  void TearDown() override {
    ui::URLCache::shared().removeAllCachedResponses();
    support::ShellFixture::TearDown();
  }

  void logInAs(const std::string& userId) {
    logIn(userId);
    auto record = std::make_shared<UserInfo>();
    record->setUserId(userId);
    UserInfoHolder::setUserInfo(record);
  }

  void logOut() {
    ZHttpService::instance().setIsLoginStatus(false);
    UserInfoHolder::setUserInfo(nullptr);
  }

  // `root` at the bottom of a new navigation stack in a new key window.
  std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> root) {
    navigation_ = ui::NavigationController::initWithRootViewController(std::move(root));
    window_ = showInWindow(navigation_);
    return navigation_;
  }

  // A wall-clock time `seconds` from now on the device's clock, as the server writes deadlines.
  std::string deviceTime(double seconds) {
    const auto at = static_cast<std::int64_t>(clock().now() + seconds);
    return NSStringDate::converDateWithFormat(std::to_string(at * 1000), "yyyy-MM-dd HH:mm:ss");
  }

  std::size_t requestsOf(const std::string& opt) const { return server_->requestsWithOpt(opt).size(); }

  bool waitForRequests(const std::string& opt, std::size_t count) {
    return runUntil([&] { return requestsOf(opt) >= count; });
  }

  std::string lastHud() const {
    auto shown = const_cast<InvestFixture*>(this)->driver().hudMessages();
    return shown.empty() ? std::string() : shown.back();
  }

  // The windows on screen against the reference picture `name` of tests/invest/golden.
  ::testing::AssertionResult matchesGolden(const std::string& name) {
    const std::string shot = driver().snapshot(name + ".png");
    if (shot.empty()) return ::testing::AssertionFailure() << "no snapshot";
    return ::testing::ImageCompare::matches(shot, std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png");
  }

  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace invest_test
