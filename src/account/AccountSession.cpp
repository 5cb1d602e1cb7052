#include "account/AccountSession.h"

#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"

namespace AccountSession {

void endOnDevice() {
  auto& store = AppDefaultUtil::sharedInstance();
  store.removeGesturesPasswordWithAccount(UserInfoHolder::userInfo()->userName());
  ZHttpService::instance().setIsLoginStatus(false);
  store.setDefaultUserPassword("");
  store.setDefaultHeaderImageUrl("");
  store.setDefaultUserNoPassword("");
  store.setDefaultUserId("");
  UserInfoHolder::setUserInfo(nullptr);
  store.setBankAccount(false);
  store.setAuditmaticStatu(false);
}

}  // namespace AccountSession
