#pragma once

#include <memory>
#include <string>

#include "content/ContentFixture.h"
#include "core/session/UserInfo.h"

namespace support {

// The message, task and welfare screens read the user id from the user record, as after a login.
class MessageFixture : public ContentFixture {
 protected:
  void TearDown() override {
    UserInfoHolder::setUserInfo(nullptr);
    ContentFixture::TearDown();
  }

  void logInAs(const std::string& userId) {
    logIn(userId);
    auto record = std::make_shared<UserInfo>();
    record->setUserId(userId);
    UserInfoHolder::setUserInfo(record);
  }
};

}  // namespace support
