/*
 * Holds the process's login flag and refreshes the user's record from the server. A refresh starts
 * from the user id in the settings, sends one request, and the reply handler spreads the answer
 * over the in-memory record, the settings store and a notification. Creating the shared instance
 * also gives the network layer its login check.
 */
#include "core/session/ZHttpService.h"

#include <nlohmann/json.hpp>

#include "core/api/NetworkManager.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"

namespace {

// A resettable pointer rather than a static object, so that tests can drop the instance and have
// the next use build a new one.
std::shared_ptr<ZHttpService>& shared() {
  static std::shared_ptr<ZHttpService> service;
  return service;
}

}  // namespace

ZHttpService::ZHttpService() : userInfo_(std::make_unique<Json>()) {}

ZHttpService::~ZHttpService() = default;

const Json& ZHttpService::userInfo() const {
  return *userInfo_;
}

void ZHttpService::setUserInfo(Json info) {
  *userInfo_ = std::move(info);
}

ZHttpService& ZHttpService::instance() {
  auto& service = shared();
  if (!service) {
    // Owned by a shared_ptr from the start because getUserInfo calls weak_from_this; plain new is
    // used since make_shared cannot reach the private constructor.
    service = std::shared_ptr<ZHttpService>(new ZHttpService());
    NetworkManager::setLoginCheck([] { return ZHttpService::isLogin(); });
  }
  return *service;
}

void ZHttpService::resetForTesting() {
  shared().reset();
  // Cleared too, because the installed check calls instance() and would bring the service back.
  NetworkManager::setLoginCheck(nullptr);
}

bool ZHttpService::isLogin() {
  return instance().isLoginStatus() && !AppDefaultUtil::sharedInstance().isUserLoginTimeout();
}

void ZHttpService::getUserInfo() {
  const auto userId = AppDefaultUtil::sharedInstance().getDefaultUserId();
  // Without a stored id there is nobody to ask for, so the record stays untouched and no request
  // goes out.
  if (!userId || userId->empty()) return;
  auto record = UserInfoHolder::userInfo();
  record->setUserId(*userId);
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    // A weak reference, as the service owns the client and a strong one back would keep both
    // alive.
    requestClient_->setDelegate(weak_from_this());
  }
  requestClient_->requestGetWithParameters("/app/services", {{"OPT", "1009"}, {"id", record->userId()}});
}

void ZHttpService::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                   const std::shared_ptr<net::Task>&,
                                                                   const Json& object) {
  // A refused reply leaves the last good values in place.
  if (!ServerReply::isSuccess(object)) return;
  *userInfo_ = object;
  auto record = UserInfoHolder::userInfo();
  auto& store = AppDefaultUtil::sharedInstance();
  record->setUserName(base::textOf(object, "username"));
  record->setUserImg(absoluteServerAddress(base::textOf(object, "headImg")));
  record->setUserCreditRating(absoluteServerAddress(base::textOf(object, "creditRating")));
  store.setDefaultUserAccound(base::textOf(object, "availableBalance"));
  // Any text but "0" turns this on, an empty one included.
  store.setAuditmaticStatu(base::textOf(object, "auditmaticStatu") != "0");
  // Only the length counts: 8 units make a bank account, 7 do not.
  store.setBankAccount(base::nsLength(base::textOf(object, "ipsAcctNo")) > 7);
  record->setUserLimit(base::textOf(object, "creditLimit"));
  record->setIsVipStatus(base::textOf(object, "vipStatus"));
  record->setIsLogin("1");
  record->setDeviceType("2");
  record->setReceive_interest(base::textOf(object, "receive_interest"));
  record->setReceive_corpus(base::textOf(object, "receive_corpus"));
  record->setAvailableBalance(base::textOf(object, "availableBalance"));
  record->setCreditScore(base::textOf(object, "creditScore"));
  record->setAuditmaticId(base::textOf(object, "auditmaticId"));
  UserInfoHolder::setUserInfo(record);
  // Posted last, so observers find the record and the settings already updated.
  base::NotificationCenter::defaultCenter().post("updateUserInfo", this, base::textOf(object, "username"));
}
