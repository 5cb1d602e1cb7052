#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/net/CachesClearing.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Switch.h"

// The settings "设置": "清除缓存" measures the caches folder, asks, empties it and says so, or says there
// is nothing to clear; "退出登录" logs out at the server ("1010") and ends the session on the device at
// once, whatever the server answers, then shows the home tab. The page also holds the push preferences
// ("1007" read, "1006" save) and the version check ("9001"), which no control of the page starts. Once
// the server confirms the logout, the account's traces on the device go as well (AccountTraces); a
// refused or lost answer leaves them for the next login of another account to remove.
class OptionsController : public ui::ViewController, public HTTPClientDelegate, public ui::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "设置";
  static constexpr const char* kLogoutOpt = "1010";
  // Said when the logout got no answer: the account is gone from the device all the same.
  static constexpr const char* kLogoutNotHeard = "已清除本机的账户信息,服务器未收到退出通知";
  static constexpr const char* kReadPushOpt = "1007";
  static constexpr const char* kSavePushOpt = "1006";
  static constexpr const char* kVersionOpt = "9001";
  static constexpr const char* kDownloadPath = "/lab/kv7p/download.html";
  static constexpr const char* kNoCache = "暂无缓存";
  static constexpr const char* kCacheCleared = "清除成功";
  static constexpr int kAllTag = 100;
  static constexpr int kInvestTag = 101;
  static constexpr int kBillTag = 102;
  static constexpr int kActivityTag = 103;

  static std::shared_ptr<OptionsController> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void butClick();
  void buttonSender();
  void clearRubbishes();
  static std::filesystem::path handlePersonalBuffer();
  static float folderSizeAtPath(const std::filesystem::path& path);
  static std::int64_t fileSizeAtPath(const std::filesystem::path& path);
  // Empties the caches folder, and only it, in steps; `done` hears what could not be removed.
  static void clearCache(const std::filesystem::path& path,
                         std::function<void(const net::CachesLeft& left)> done = {});
  // What the page says when a clearing left entries it could not remove.
  static std::string leftAfterClearing(const net::CachesLeft& left);

  void cancelLogin();
  void notLogin();

  void initDate();
  void requestData();
  void handleSwitchAction(ui::Switch& sender);
  void changeOnOff();
  void updata();

  const std::string& selectStr1() const { return selectStr1_; }
  const std::string& selectStr2() const { return selectStr2_; }
  const std::string& selectStr3() const { return selectStr3_; }
  int typeNum() const { return typeNum_; }
  // The four push switches, by tag (100 all, 101 investment, 102 bill, 103 activity); none is laid out.
  const std::shared_ptr<ui::Switch>& switchWithTag(int tag) const;
  const std::shared_ptr<ui::AlertView>& alertView1() const { return alertView1_; }
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initNavigationBar();
  void initContentView();
  void initSwitches();
  std::shared_ptr<NetWorkClient> client(std::shared_ptr<NetWorkClient>& slot);
  void handlePushAnswer(const Json& object);
  void handleVersionAnswer(const Json& object);

  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<NetWorkClient> requestClient1_;
  std::shared_ptr<NetWorkClient> requestClient2_;
  std::string selectStr1_ = "1";
  std::string selectStr2_ = "1";
  std::string selectStr3_ = "1";
  int investNum_ = 0;
  int billNum_ = 0;
  int activityNum_ = 0;
  int typeNum_ = 0;
  std::shared_ptr<ui::Switch> switch1_;
  std::shared_ptr<ui::Switch> switch2_;
  std::shared_ptr<ui::Switch> switch3_;
  std::shared_ptr<ui::Switch> switch4_;
  std::shared_ptr<ui::AlertView> alertView1_;
  // The folder the cache question measured: the one its "确定" empties, while it is still the caches folder.
  std::filesystem::path askedCaches_;
  std::shared_ptr<ui::AlertView> alert_;
};
