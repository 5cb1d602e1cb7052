/*
 * Asks for the remembered account and password before letting the user change the gesture
 * password. The check is local: signClick compares the entries with the stored login and sends no
 * request. A match pushes the gesture password screen, a mismatch shows an error, and the
 * forgotten-password link pushes the recovery screen. The back item dismisses the screen instead
 * of popping it.
 */
#include "user/VerifyPasswordViewController.h"

#include "core/api/FieldEncryption.h"
#include "core/session/AppDefaultUtil.h"
#include "core/widgets/ColorTools.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/NavigationBar.h"
#include "user/ChangeGesturesPasswordViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/UserScreenKit.h"

namespace {

// A button with no action serves as a plain bordered frame. The text field is laid over it as a
// sibling, not placed inside it.
std::shared_ptr<ui::Button> fieldBox(ui::Rect frame) {
  auto box = ui::Button::create(frame);
  box->setBackgroundColor(ui::Color::whiteColor());
  box->layer().setCornerRadius(4);
  box->setClipsToBounds(true);
  box->layer().setBorderWidth(1);
  box->layer().setBorderColor(ColorTools::colorWithHexString("#d9d9d9"));
  return box;
}

}  // namespace

std::shared_ptr<VerifyPasswordViewController> VerifyPasswordViewController::create() {
  return ui::ViewController::make<VerifyPasswordViewController>();
}

void VerifyPasswordViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initData();
  initView();
}

void VerifyPasswordViewController::initView() {
  initNavigationBar();
  initContentView();
}

void VerifyPasswordViewController::initNavigationBar() {
  setTitle(kTitle);
  view()->setBackgroundColor(ColorTools::colorWithHexString("#f0f0f0"));
  // The bar belongs to the navigation controller, so it is styled only when there is one; the
  // title, background and back item are set either way.
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    bar->setBarTintColor(ColorTools::colorWithHexString("#195a9c"));
    bar->setTitleTextAttributes(
        ui::TextAttributes{ui::Font::fontWithNameSize("Arial-BoldMT", 18), ui::Color::whiteColor(), {}});
  }
  std::weak_ptr<VerifyPasswordViewController> weak = sharedFromThisAs<VerifyPasswordViewController>();
  auto back = UserScreenKit::backItem(
      [weak](ui::BarButtonItem& item) {
        // The tag given below comes back through the item and selects the branch in butClick.
        if (auto self = weak.lock()) self->butClick(item.tag());
      },
      1);
  back->setStyle(ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
}

void VerifyPasswordViewController::initContentView() {
  auto self = sharedFromThisAs<VerifyPasswordViewController>();
  std::weak_ptr<VerifyPasswordViewController> weak = self;
  auto root = view();
  const double w = root->frame().width();

  // Added first, so the boxes, fields and buttons that follow lie above it and keep their own
  // touches.
  UserScreenKit::addBackgroundControl(*root, [weak](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });
  // These two frames match those of the fields below, and both must be changed together. The boxes
  // go in first so that they stay behind the text.
  root->addSubview(fieldBox(ui::Rect(20, 80, w - 40, 35)));
  root->addSubview(fieldBox(ui::Rect(20, 130, w - 40, 35)));

  nameWindow_ = LoginWindowTextField::create(ui::Rect(20, 80, w - 40, 35));
  nameWindow_->textWithleftImageRightImagePlaceName("login_icon", "login_arrow_down", "手机号/用户名");
  // Names the arrow for screen readers, since a picture has no text of its own. The right image
  // was requested in the call just before.
  nameWindow_->rightImage()->setAccessibilityLabel(PictureButtonLabels::kAccounts);
  root->addSubview(nameWindow_);

  passWindow_ = LoginWindowTextField::create(ui::Rect(20, 130, w - 40, 35));
  passWindow_->setSecureTextEntry(true);
  passWindow_->textWithleftImageRightImagePlaceName("login_lock", std::nullopt, "密码");
  root->addSubview(passWindow_);

  // Lies over the right part of the password field: it starts at w - 80, while the field reaches w
  // - 20. It has to be added after the field to stay on top and receive touches.
  rightSwitch_ = ui::Switch::create(ui::Rect(w - 80, 132, 30, 24));
  // On means hidden, matching the secure entry set on the field above; the two starting values
  // must agree, as switchAction runs only on a change.
  rightSwitch_->setOn(true);
  rightSwitch_->addTarget(self, &VerifyPasswordViewController::switchAction, ui::ControlEvents::valueChanged);
  root->addSubview(rightSwitch_);

  auto sign = ui::Button::create(ui::Rect(20, 180, w - 40, 35));
  sign->setBackgroundColor(ColorTools::colorWithHexString("#18b15f"));
  sign->setTitleForState(kSignTitle, ui::ControlState::normal);
  sign->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  sign->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 15));
  sign->layer().setCornerRadius(4);
  sign->setClipsToBounds(true);
  sign->addTarget(self, &VerifyPasswordViewController::signClick, ui::ControlEvents::touchUpInside);
  root->addSubview(sign);

  auto forgot = ui::Button::create(ui::Rect(20, 220, 80, 30));
  forgot->setTitleForState(kForgotTitle, ui::ControlState::normal);
  forgot->setTitleColorForState(ui::Color::darkGrayColor(), ui::ControlState::normal);
  forgot->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 14));
  forgot->addTarget(self, &VerifyPasswordViewController::getBackClick, ui::ControlEvents::touchUpInside);
  root->addSubview(forgot);
}

void VerifyPasswordViewController::butClick(int tag) {
  // Tags other than 1 are ignored.
  if (tag == 1) dismissViewController(true);
}

void VerifyPasswordViewController::switchAction(ui::Switch& sender) {
  // The switch state is copied directly: on hides the password, off shows it.
  passWindow_->setSecureTextEntry(sender.isOn());
}

void VerifyPasswordViewController::ControlAction() {
  // The fields are direct children of the root view here, so the root is the right container for
  // the one-level search.
  UserScreenKit::resignTextInputsIn(*view());
}

void VerifyPasswordViewController::signClick() {
  auto& defaults = AppDefaultUtil::sharedInstance();
  const auto account = defaults.getDefaultAccount();
  const auto stored = defaults.getDefaultUserPassword();
  // The stored password is in enciphered form, so the entry is enciphered and the two results are
  // compared. This relies on encryptField giving the same output for the same text; with a varying
  // result even the right password would fail. A failed encipherment gives no value and counts as
  // a mismatch.
  const auto cipher = encryptField(passWindow_->text());
  // Nothing remembered matches nothing, so an empty store never lets anyone through.
  const bool matches = account && !account->empty() && stored && !stored->empty() && cipher &&
                       nameWindow_->text() == *account && *cipher == *stored;
  if (!matches) {
    // One message covers a wrong name, a wrong password, an empty store and a failed cipher, so
    // the user is not told which it was.
    ui::MessageHUD::showErrorWithStatus(kWrongLogin);
    return;
  }
  if (auto navigation = navigationController())
    navigation->pushViewController(ChangeGesturesPasswordViewController::create(), true);
}

void VerifyPasswordViewController::getBackClick() {
  // Recovery is pushed on the same navigation controller, so this screen stays beneath it; without
  // a controller the tap does nothing.
  if (auto navigation = navigationController())
    navigation->pushViewController(RetrievePasswordViewController::create(), true);
}
