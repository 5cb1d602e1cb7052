#pragma once

#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/Json.h"

// The shared login state and the refresh of the user's record ("1009").
class ZHttpService : public HTTPClientDelegate, public std::enable_shared_from_this<ZHttpService> {
 public:
  static ZHttpService& instance();
  static void resetForTesting();
  ~ZHttpService() override;

  // Lives in memory only: every cold start begins logged out.
  void setIsLoginStatus(bool value) { isLoginStatus_ = value; }
  bool isLoginStatus() const { return isLoginStatus_; }
  // Logged in: the flag is set and the session deadline has not passed.
  static bool isLogin();
  static bool isNotLogin() { return !isLogin(); }

  void getUserInfo();
  const Json& userInfo() const;
  void setUserInfo(Json info);
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;

 private:
  ZHttpService();
  bool isLoginStatus_ = false;
  // By pointer, so this header needs only the JSON library's declarations; never null.
  std::unique_ptr<Json> userInfo_;
  std::shared_ptr<NetWorkClient> requestClient_;
};
