#include "account/AccountSession.h"

#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"

namespace AccountSession {

void endOnDevice() {
  auto& store = AppDefaultUtil::sharedInstance();
  // The secrets go together, so a run killed in the middle never keeps a password for a silent login.
  store.removeAccountSecrets();
  ZHttpService::instance().setIsLoginStatus(false);
  store.setDefaultHeaderImageUrl("");
  store.setDefaultUserId("");
  UserInfoHolder::setUserInfo(nullptr);
  store.setBankAccount(false);
  store.setAuditmaticStatu(false);
}

}  // namespace AccountSession
