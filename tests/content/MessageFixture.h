#pragma once

#include <memory>
#include <string>

#include "content/CardGridViewController.h"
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

  // The grid presented as the account menu opens it, for `user`, once its cards have come.
  template <class Grid>
  std::shared_ptr<Grid> openGrid(const std::string& user) {
    logInAs(user);
    auto grid = present(Grid::create());
    EXPECT_TRUE(waitForRequests("183"));
    return grid;
  }
  static std::shared_ptr<MyTaskCell> cardOf(const CardGridViewController& grid, int item) {
    return std::dynamic_pointer_cast<MyTaskCell>(grid.collectionView()->cellForItemAtIndexPath({0, item}));
  }
};

}  // namespace support
