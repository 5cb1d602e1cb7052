/*
 * Keeps the process's one current user record in a function-local static, which the holder's
 * getter fills when it is empty.
 */
#include "core/session/UserInfo.h"

namespace {
std::shared_ptr<UserInfo>& current() {
  static std::shared_ptr<UserInfo> info;
  return info;
}
}  // namespace

std::shared_ptr<UserInfo> UserInfoHolder::userInfo() {
  if (!current()) current() = std::make_shared<UserInfo>();
  return current();
}

void UserInfoHolder::setUserInfo(std::shared_ptr<UserInfo> info) {
  current() = std::move(info);
}
