/*
 * Declares the sign-up screen, which acts as its own delegate for the network clients, the text
 * fields and the picture button in the password field. A caller creates it, sets the referral
 * values and then shows it; the referrer code has to be there before the view loads, as it is read
 * once while the form is built. From then on taps and replies drive it, with a few flags and the
 * kept login as the state they share.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "core/widgets/BtnTextImage.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TextField.h"
#include "user/LoginWindowTextField.h"
#include "user/SmsCountdown.h"

// Opening an account: phone number, SMS code, password and an optional referrer code. An accepted
// registration logs the new user in behind the scenes, without starting a session, and leads to the
// welcome page.
class RegistrationViewController : public ui::ViewController,
                                   public HTTPClientDelegate,
                                   public ui::TextFieldDelegate,
                                   public LoginWindowTextFieldDelegate {
 public:
  static constexpr const char* kTitle = "注册";
  static constexpr const char* kRegisterTitle = "同意协议并注册";
  static constexpr const char* kCodeTitle = "获取验证码";
  static constexpr const char* kBusyText = "注册中...";
  static constexpr const char* kBadPhone = "请输入正确的手机号码";
  static constexpr const char* kNoCode = "请输入验证码";
  static constexpr const char* kBadPassword = "密码有6-20位字符组成(不含空格)";
  static constexpr const char* kRefereePlaceholder = "推荐码";
  static constexpr double kRowAnimation = 0.5;
  static constexpr double kKeyboardAnimation = 0.25;

  static std::shared_ptr<RegistrationViewController> create();

  // 1 when a referral link presented the screen: back then dismisses instead of popping.
  int dddd() const { return dddd_; }
  // Read only when the user goes back, so it may be set at any time before that.
  void setDddd(int value) { dddd_ = value; }
  // The referrer code of a referral link: it fills the referrer field and locks it.
  const std::optional<std::string>& stringID() const { return stringID_; }
  // Has to be called before viewDidLoad, which builds the form from it.
  void setStringID(std::optional<std::string> value) { stringID_ = std::move(value); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void verificationClick();
  void CompleteClick1();
  // Called when the registration is accepted; its reply leads to loginSuccess or clears the
  // remembered login.
  void registrationLoginPwd(const std::string& phone, const std::string& password);
  void loginSuccess();
  void rightButtonaddTarget() override;
  void animationAction(ui::Button& sender);
  void backClick();
  void loginAction();
  void foundPassWord();
  void agreePtlBtn1();
  void ControlAction();
  void keyboardWillShow(const base::Notification& notification);
  void keyboardWillHide(const base::Notification& notification);

  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  // The views are made in initContent, so this and the accessors below return null pointers until
  // the view has loaded.
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<LoginWindowTextField>& phoneWindow() const { return phoneWindow_; }
  const std::shared_ptr<ui::TextField>& verificationWindow() const { return verificationWindow_; }
  const std::shared_ptr<ui::Button>& verificationBtn() const { return verificationBtn_; }
  const std::shared_ptr<LoginWindowTextField>& passWindow() const { return passWindow_; }
  const std::shared_ptr<ui::Button>& seeBtn() const { return seeBtn_; }
  const std::shared_ptr<ui::TextField>& refereeText() const { return refereeText_; }
  const std::shared_ptr<ui::Button>& signBtn() const { return signBtn_; }
  const std::shared_ptr<ui::Button>& registerBtn() const { return registerBtn_; }
  const std::shared_ptr<ui::Button>& getBackbutton() const { return getBackbutton_; }
  const std::shared_ptr<ui::Button>& agreePtlBtn() const { return agreePtlBtn_; }
  const std::shared_ptr<BtnTextImage>& refereeToggle() const { return refereeToggle_; }
  bool isSee() const { return isSee_; }
  bool isOpen() const { return isOpen_; }

 private:
  void initNavigationBar();
  void initContent();
  // Returns the client in the slot, making it and setting its delegate on first use. The slot must
  // be one of the three members below, because replies are matched against them.
  std::shared_ptr<NetWorkClient> client(std::shared_ptr<NetWorkClient>& slot);
  // The password enciphered, or nothing after showing why nothing is sent.
  std::optional<std::string> encipher(const std::string& password);
  void showLocalError(const std::string& text);

  int dddd_ = 0;
  std::optional<std::string> stringID_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<LoginWindowTextField> phoneWindow_;
  std::shared_ptr<ui::TextField> verificationWindow_;
  std::shared_ptr<ui::Button> verificationBtn_;
  // Runs while this screen lives; it goes with the screen.
  std::shared_ptr<SmsCountdown> smsCountdown_;
  std::shared_ptr<LoginWindowTextField> passWindow_;
  std::shared_ptr<ui::Button> seeBtn_;
  std::shared_ptr<ui::TextField> refereeText_;
  std::shared_ptr<ui::Button> signBtn_;
  std::shared_ptr<ui::Button> registerBtn_;
  std::shared_ptr<ui::Button> getBackbutton_;
  std::shared_ptr<ui::Button> agreePtlBtn_;
  std::shared_ptr<BtnTextImage> refereeToggle_;
  // True while the password is hidden. It must change together with the secure entry of
  // passWindow_, or the picture and the text would disagree from then on.
  bool isSee_ = true;
  // True while the referrer row is unfolded. The form is built unfolded, and animationAction alone
  // flips this afterwards.
  bool isOpen_ = true;
  // The numbering does not follow the order of use: requestClient1_ asks for the SMS code,
  // requestClient_ registers and requestClient2_ logs in.
  std::shared_ptr<NetWorkClient> requestClient1_;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<NetWorkClient> requestClient2_;
  // The login the automatic login sends, so its reply stores what was sent.
  std::string loginPhone_;
  std::string loginPassword_;
  // Set only by registrationLoginPwd; the cipher sent with the registration itself is not kept.
  std::string loginCipher_;
  // Held as long as the screen, whose handlers they reach through a weak pointer, so screen and
  // observers do not keep each other alive.
  base::Observer keyboardShowObserver_;
  base::Observer keyboardHideObserver_;
};
