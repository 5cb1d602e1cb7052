#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ContentFixture.h"
#include "core/session/UserInfo.h"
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

  // The login screen, when one is presented over the presented stack.
  bool presentsLogin() const {
    auto stack = presentedStack();
    auto over = stack ? std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController())
                      : nullptr;
    return over && over->viewControllers().front()->title() == "LoginViewController";
  }
};

}  // namespace support
