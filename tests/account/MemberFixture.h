#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ContentFixture.h"
#include "core/session/UserInfo.h"
#include "platform/net/Reachability.h"
#include "platform/services/ShareService.h"

namespace support {

// The member pages presented as the account tab opens them, against the loopback server, for a user
// whose record is filled as the user-record refresh leaves it.
class MemberFixture : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    services::ShareService::shared().reset();
  }
  void TearDown() override {
    services::ShareService::shared().reset();
    ContentFixture::TearDown();
  }

  // A logged-in user "10086" (the stand-in's regular user), "10087" (a new user) or "10099" (refused).
  void logInAs(const std::string& userId, const std::string& userName = "青岚用户8866") {
    logIn(userId);
    auto info = UserInfoHolder::userInfo();
    info->setUserId(userId);
    info->setUserName(userName);
    info->setIsLogin("1");
  }

  // A fresh start for one case of a failure table: no overlays, no requests seen, the user (null: nobody)
  // logged in with a token held, so that an unreachable network meets the page's own request.
  void beginCase(const char* user, bool reachable) {
    ui::MessageHUD::reset();
    ZHttpService::instance().setIsLoginStatus(false);
    if (user) logInAs(user);
    holdValidToken();
    server_->clearRequests();
    net::Reachability::shared().forceState(reachable);
  }
  // Closes the case's page and lets the network back.
  void endCase() {
    net::Reachability::shared().forceState(true);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }

  // The login screen, when one is presented over the presented stack.
  bool presentsLogin() const {
    auto stack = presentedStack();
    auto over = stack ? std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController())
                      : nullptr;
    return over && over->viewControllers().front()->title() == "LoginViewController";
  }
};

}  // namespace support
