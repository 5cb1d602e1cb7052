#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/HMTabBar.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/web/WebView.h"
#include "shell/ScreenFactory.h"

// The three-tab frame: home, investment market and account, each in its own navigation stack. Every
// flow that starts the frame again makes a new one and installs it as the window's root; made through
// `create` it has its tabs, its "tongzhi" observer and its record refresh before `create` returns, so
// the caller may select a tab at once.
class RootTabBarViewController : public ui::TabBarController,
                                 public HMTabBarDelegate,
                                 public ui::AlertViewDelegate {
 public:
  // Routes a launch push's payload from the given tab bar. Push routing is installed by the
  // application; without a router a payload is kept but goes nowhere.
  using PushRouter = std::function<void(RootTabBarViewController& tabBar, const Json& payload)>;
  static constexpr double kLaunchPushDelay = 4.0;
  static constexpr const char* kTongzhiNotification = "tongzhi";
  static constexpr const char* kEscrowAlertTitle = "您暂未开通托管账户";

  static std::shared_ptr<RootTabBarViewController> create();
  static void setPushRouter(PushRouter router);

  void viewDidLoad() override;

  void addAllChildVcs();
  void addOneChlildVcTitleImageNameSelectedImageName(const std::shared_ptr<ui::ViewController>& child,
                                                     const std::string& title, const std::string& imageName,
                                                     const std::string& selectedImageName);

  // The four shortcuts: 0 hotline, 1 referral page, 2 loan application behind the escrow gate, 3 task
  // list. No control sends them; other indices do nothing.
  void itemButtonTappedAtIndex(unsigned index);

  void tongzhi(const base::Notification& notification);
  void tiaozhuan();
  // The last "tongzhi" payload.
  const Json& info() const { return info_; }

  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  void openBank();

  // Made on the first hotline call and kept.
  std::shared_ptr<ui::WebView> webView() const { return webView_; }

 private:
  void presentInNavigation(ScreenFactory::Screen screen);

  Json info_ = Json::object();
  base::Observer tongzhiObserver_;
  std::shared_ptr<ui::WebView> webView_;
};
