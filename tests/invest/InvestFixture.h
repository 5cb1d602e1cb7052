#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/api/NetWorkClient.h"
#include "core/session/UserInfo.h"
#include "core/widgets/NSStringDate.h"
#include "platform/net/Reachability.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/web/ImageViewWebCache.h"
#include "platform/ui/web/URLCache.h"
#include "support/HostileInput.h"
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

  enum class Failure { unreachable, timeOut, dropped, nestedTooDeep };
  struct FailureCase {
    const char* name;
    Failure failure;
    const char* overlay;  // the error overlay it shows, or empty
  };
  // The transport failures a screen tells apart: only an unreachable network has an overlay, only a
  // time-out an alert.
  static constexpr FailureCase kRequestFailures[] = {{"unreachable", Failure::unreachable, "无可用网络"},
                                                     {"time-out", Failure::timeOut, ""},
                                                     {"other transport failure", Failure::dropped, ""},
                                                     {"answer nested too deep", Failure::nestedTooDeep, ""}};

  // Makes the next request of `opt` fail so. The network check comes after the access token, so an
  // unreachable network reaches the screen only once a token is held.
  void failNext(const std::string& opt, Failure failure) {
    net::Reachability::shared().forceState(failure != Failure::unreachable);
    if (failure == Failure::timeOut) server_->enqueue(opt, standin::Canned{.delaySeconds = 40});
    if (failure == Failure::dropped) server_->enqueue(opt, standin::Canned{.dropConnection = true});
    if (failure == Failure::nestedTooDeep) {
      server_->enqueue(opt, standin::Canned{.rawBody = support::deeplyNestedAnswer()});
    }
    failing_ = {opt, requestsOf(opt), failure};
  }

  // Lets the failure arranged by failNext reach the screen: a time-out once the client's 30-second
  // limit has passed.
  ::testing::AssertionResult awaitFailure() {
    if (failing_.failure == Failure::unreachable) {
      if (!runUntil([&] { return !lastHud().empty(); })) return ::testing::AssertionFailure() << "no overlay";
    } else {
      if (!waitForRequests(failing_.opt, failing_.sentBefore + 1)) {
        return ::testing::AssertionFailure() << "not sent";
      }
      if (failing_.failure == Failure::timeOut) {
        driver().advance(30.5);
        if (!runUntil([&] { return !driver().alerts().empty(); })) {
          return ::testing::AssertionFailure() << "no alert";
        }
      } else if (!runUntil([] { return NetWorkClient::create()->session()->runningCount() == 0; })) {
        // The server has seen the request but the client may not yet have its end: moving the clock
        // now would turn it into a time-out.
        return ::testing::AssertionFailure() << "no answer";
      }
    }
    driver().advance(1);
    return ::testing::AssertionSuccess();
  }

  // The time-out alert is the only one on screen; its single button closes it and does nothing more.
  void expectTimeoutAlertThenClose() {
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].title, "网速不给力啊");
    EXPECT_EQ(driver().alerts()[0].message, "网络不良，请检查网络设置");
    EXPECT_EQ(driver().alerts()[0].buttons, std::vector<std::string>{"退出"});
    driver().tapAlertButton("退出");
    driver().advance(1);
    EXPECT_TRUE(driver().alerts().empty());
  }

  // What the screen shows for the failure of `failureCase`; a time-out alert is closed after.
  void expectSignOf(const FailureCase& failureCase) {
    EXPECT_EQ(lastHud(), failureCase.overlay);
    if (failureCase.failure == Failure::timeOut) {
      expectTimeoutAlertThenClose();
    } else {
      EXPECT_TRUE(driver().alerts().empty());
    }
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

 private:
  struct Failing {
    std::string opt;
    std::size_t sentBefore = 0;
    Failure failure = Failure::dropped;
  };
  Failing failing_;
};

}  // namespace invest_test
