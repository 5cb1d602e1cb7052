#pragma once

#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "core/widgets/GestureLockView.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// The unlock screen put over everything while the application is away: the user's avatar and account
// above the pattern grid. A correct pattern logs in again silently with the remembered login; five wrong
// ones lock the grid and leave only the password login. Every way out that is neither ends the session.
class OpenLockViewController : public ui::ViewController,
                               public GestureLockViewDelegate,
                               public HTTPClientDelegate,
                               public ui::AlertViewDelegate {
 public:
  static constexpr const char* kForgetTitle = "忘记手势密码";
  static constexpr const char* kSkipTitle = "跳过登录";
  static constexpr const char* kTriesLeftFormat = "密码错误还可以尝试%ld次";
  static constexpr const char* kLockedOutMessage = "已经超过限定次数，请通过忘记手势密码重新设置！";
  static constexpr const char* kUpdateNotification = "update";
  static constexpr int kNameTag = 110;
  static constexpr double kUnlockAnimation = 1.0;
  static constexpr double kFailureDelay = 0.6;

  static std::shared_ptr<OpenLockViewController> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void initData();
  void initView();

  void gestureLockViewDidEndWithPasscode(GestureLockView& view, const std::string& passcode) override;
  void shakeAnimationForView(ui::View& view);
  void login();
  virtual void loginSuccess();
  virtual void otherBtnClick();
  void forgetBtnClick();
  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  int count() const { return count_; }
  const std::shared_ptr<ui::ImageView>& headView() const { return headView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<GestureLockView>& lockView() const { return lockView_; }

  // The text of the tries-left line.
  static std::string triesLeftText(long triesLeft);

 protected:
  // Skip login: the pattern, the remembered login and the session end, and a fresh frame starts.
  void endSession(bool forgetPlainPassword);
  // A new frame in a navigation controller without a bar, as the window's root.
  static void installFreshFrame();

 private:
  void lockOut();
  void showTriesLeft();
  void failAfterDelay();

  int count_ = 0;
  // The session ended with this screen: late steps of an unlock that began before must not act.
  bool ended_ = false;
  std::shared_ptr<ui::ImageView> headView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<GestureLockView> lockView_;
  std::shared_ptr<NetWorkClient> requestClient_;
};
