/*
 * Lets the user pick a picture, previews it on the avatar button and uploads it. Control runs from
 * the action sheet to the camera or album picker, then after a short delay to saveImage, which
 * keeps the picture in hearImg_, and on a tap of the upload button to yesCLick. The upload's
 * answer is stored first and only then reported to the page, which the handlers hold weakly.
 * Logging out takes a separate path through NetWorkClient, whose callbacks arrive at this
 * controller.
 */
#include "account/ChangeIconViewController.h"

#include "account/AccountSession.h"
#include "account/MemberLook.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/widgets/ColorTools.h"
#include "core/widgets/HudShortcuts.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/services/CaptureDevice.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/pictures/ImageRepresentation.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

using services::AuthorizationStatus;
using services::ImagePickerControllerSourceType;

// What a successful upload leaves on the device, whether or not the page is still there. A file name
// the client may not load (another host's path, a scheme of its own, a path without its leading "/") is
// not kept, and the upload has not changed the avatar: false.
bool keepNewAvatar(const Json& answer) {
  const std::string address = absoluteServerAddress(base::textOf(answer, "filename"));
  if (address.empty()) return false;
  // initData takes the address from this record when the page is opened again.
  UserInfoHolder::userInfo()->setUserImg(address);
  AppDefaultUtil::sharedInstance().setDefaultHeaderImageUrl(address);
  return true;
}

}  // namespace

std::shared_ptr<ChangeIconViewController> ChangeIconViewController::create() {
  return ui::ViewController::make<ChangeIconViewController>();
}

void ChangeIconViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // This has to come before initView, which loads the avatar from logoStr_.
  initData();
  initView();
}

void ChangeIconViewController::initData() {
  logoStr_ = UserInfoHolder::userInfo()->userImg();
}

void ChangeIconViewController::initView() {
  std::weak_ptr<ChangeIconViewController> weak = sharedFromThisAs<ChangeIconViewController>();
  // The back handler holds the page weakly, since a strong capture could keep the page alive
  // through its own bar.
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->backClick();
  });
  view()->setBackgroundColor(ui::Color::rgb255(0xF2, 0xEF, 0xEB));

  auto self = sharedFromThisAs<ChangeIconViewController>();
  const double width = view()->bounds().width();
  iconView_ = ui::Button::create(ui::Rect((width - 100) / 2, 84, 100, 100));
  // Half of the side of 100 makes the button a circle, and the clipping below cuts the square
  // picture to it.
  iconView_->layer().setCornerRadius(50);
  iconView_->setClipsToBounds(true);
  iconView_->setAccessibilityIdentifier("iconView");
  iconView_->setAccessibilityLabel(PictureButtonLabels::kAvatar);
  iconView_->addTarget(self, &ChangeIconViewController::changeIconClick, ui::ControlEvents::touchUpInside);
  ui::ButtonWebCache::setBackgroundImageWithURLForState(iconView_, logoStr_, ui::ControlState::normal,
                                                        ui::Image::named("news_image_default"));
  view()->addSubview(iconView_);

  // Builds a centred button of 150 by 35 and returns it, so that the upload button can be kept and
  // switched off during an upload. It captures by reference, so it must not be used after initView
  // returns.
  auto button = [&](double y, const char* title, const char* colour,
                    void (ChangeIconViewController::*action)()) {
    auto b = ui::Button::create(ui::Rect((width - 150) / 2, y, 150, 35));
    b->setBackgroundColor(ColorTools::colorWithHexString(colour));
    b->setTitleForState(title, ui::ControlState::normal);
    b->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial", 14));
    b->layer().setCornerRadius(6);
    b->addTarget(self, action, ui::ControlEvents::touchUpInside);
    view()->addSubview(b);
    return b;
  };
  button(200, kChooseTitle, "#18b15f", &ChangeIconViewController::changeIconClick);
  uploadButton_ = button(250, kUploadTitle, "#e34f4f", &ChangeIconViewController::yesCLick);
}

void ChangeIconViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
  // Only canceClick creates this client, so it is null unless a logout was asked for. Cancelling
  // does not undo that logout: the session on the device has already ended.
  if (requestClient2_) requestClient2_->cancel();
  // A running upload goes on: its answer still updates the record and the store.
}

void ChangeIconViewController::backClick() {
  // Keeps the controller alive until the method returns, should the dismissal drop the last other
  // reference to it.
  auto protector = shared_from_this();
  dismissViewController(true);
}

// Choosing a picture.

void ChangeIconViewController::changeIconClick() {
  auto sheet = ui::ActionSheet::create(kChooseTitle, sharedFromThisAs<ChangeIconViewController>(),
                                       std::nullopt, std::nullopt, {"拍照", "从手机相册选择", "取消"});
  sheet->setDestructiveButtonIndex(2);
  sheet->showInView(view());
}

// The indices follow the order of the titles given to the sheet in changeIconClick: 0 is the
// camera, 1 the album, and 2 the cancel entry, which does nothing. The two places must change
// together.
void ChangeIconViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
  if (buttonIndex == 0) {
    takePhoto();
  } else if (buttonIndex == 1) {
    if (services::ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::photoLibrary))
      openPicker(ImagePickerControllerSourceType::photoLibrary);
  }
}

void ChangeIconViewController::takePhoto() {
  // The permission is looked at before the hardware, so a refusal leads to the hint about the
  // settings and not to the message about a missing camera. Any other status goes on to the
  // picker.
  const auto status = services::CaptureDevice::authorizationStatusForMediaType(services::MediaType::video);
  if (status == AuthorizationStatus::restricted || status == AuthorizationStatus::denied) {
    alert_ =
        ui::AlertView::create("提示", kCameraRefused, sharedFromThisAs<ChangeIconViewController>(), "确定");
    alert_->show();
    return;
  }
  if (!services::ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::camera)) {
    ui::MessageHUD::showErrorWithStatus(kNoCamera);
    return;
  }
  openPicker(ImagePickerControllerSourceType::camera);
}

void ChangeIconViewController::openPicker(ImagePickerControllerSourceType source) {
  auto picker = services::ImagePickerController::create();
  picker->setSourceType(source);
  // Editing has to be on, because the finish handler reads only info.editedImage.
  picker->setAllowsEditing(true);
  picker->setDelegate(sharedFromThisAs<ChangeIconViewController>());
  presentViewControllerAnimatedCompletion(picker, true);
}

void ChangeIconViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    services::ImagePickerController& picker, const services::ImagePickerMediaInfo& info) {
  picker.dismissViewController(true);
  // The picture is taken out of info now, since the delayed block runs after this call has
  // returned and must not rely on the reference.
  auto image = info.editedImage;
  std::weak_ptr<ChangeIconViewController> weak = sharedFromThisAs<ChangeIconViewController>();
  base::RunLoop::main().after(kShowDelay, [weak, image] {
    if (auto self = weak.lock()) self->saveImage(image);
  });
}

void ChangeIconViewController::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void ChangeIconViewController::saveImage(const std::shared_ptr<ui::Image>& image) {
  // A pick that brings no edited picture leaves the earlier choice in place, both on the button
  // and for the upload.
  if (!image) return;
  // The chosen picture is the button's image while the stored avatar is its background, so a web
  // load that ends late does not replace the preview.
  iconView_->setImageForState(image, ui::ControlState::normal);
  hearImg_ = image;
}

// Upload.

void ChangeIconViewController::yesCLick() {
  if (!hearImg_) {
    ui::MessageHUD::showErrorWithStatus(kNoPicture);
    return;
  }
  // One upload per tap: the button stays off until this one has ended.
  if (!uploadButton_->isEnabled()) return;
  std::string jpeg = ui::ImageJPEGRepresentation(*hearImg_, kJpegQuality);
  if (jpeg.empty()) return;
  // The name is the clock's time to the second, fourteen digits, followed by the extension.
  const std::string fileName = base::formatDate(base::Clock::current().now(), "yyyyMMddHHmmss") + ".jpg";
  // The picture and the user id go only over https, or plain http to this machine.
  const std::string base = base::BuildSettings::current().apiBaseAddress;
  if (!base::BuildSettings::isAllowedBaseAddress(base)) return;
  const std::string address = base + kUploadPath;
  if (!uploadSession_) uploadSession_ = net::HttpSession::create();
  // Switched off only after the early returns above, because uploadFinished is what switches it on
  // again and it runs only once a request has been sent.
  uploadButton_->setEnabled(false);

  std::weak_ptr<ChangeIconViewController> weak = sharedFromThisAs<ChangeIconViewController>();
  // The handlers hold the session so that the upload outlives the page; it lets go once they have run.
  auto session = uploadSession_;
  uploadSession_->postMultipart(
      address, {{"type", "1"}, {"userId", UserInfoHolder::userInfo()->userId()}},
      {"imgFile", fileName, "image/jpeg", std::move(jpeg)}, net::AcceptPolicy::json({"text/html"}),
      [weak, session](const net::HttpResponse&, const Json& decoded) {
        // The && keeps a refused answer away from the store: keepNewAvatar runs only when "error"
        // is -1. If it then rejects the file name, kept is false although the server reported
        // success.
        const bool kept = base::intValue(decoded, "error") == -1 && keepNewAvatar(decoded);
        if (auto self = weak.lock()) self->uploadFinished(&decoded, kept);
      },
      [weak, session](const net::HttpError&, const net::HttpResponse*) {
        if (auto self = weak.lock()) self->uploadFinished(nullptr, false);
      });
}

// Ends an upload in each of its outcomes. A null answer means the request itself failed, and then
// only the button is freed. An "error" other than -1 shows the server's message, -1 without a kept
// address shows the busy text, and -1 with one shows the success and closes the page.
void ChangeIconViewController::uploadFinished(const Json* answer, bool kept) {
  uploadButton_->setEnabled(true);
  if (!answer) return;
  if (base::intValue(*answer, "error") != -1) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(*answer));
    return;
  }
  // A success whose address cannot be used changed nothing the user will see: it is a failure.
  if (!kept) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kServerBusy);
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(*answer, "msg"));
  std::weak_ptr<ChangeIconViewController> weak = sharedFromThisAs<ChangeIconViewController>();
  // The page stays for another 0.6 seconds so that the message appears over it. The weak reference
  // lets a page the user has closed meanwhile go.
  base::RunLoop::main().after(kCloseDelay, [weak] {
    if (auto self = weak.lock()) self->dismissViewController(true);
  });
}

// Logout.

void ChangeIconViewController::canceClick() {
  HudShortcuts::showMessageToView("正在退出...", view());
  if (!requestClient2_) {
    requestClient2_ = NetWorkClient::create();
    requestClient2_->setDelegate(sharedFromThisAs<ChangeIconViewController>());
  }
  // The request is put together before endOnDevice runs, because it needs the user id from the
  // record that endOnDevice removes.
  requestClient2_->requestGetWithParameters(
      MemberLook::kServicesPath, {{"OPT", "1010"}, {"userId", UserInfoHolder::userInfo()->userId()}});
  // A refused or lost answer must not leave the user logged in.
  AccountSession::endOnDevice();
}

void ChangeIconViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  HudShortcuts::hideHUDForView(view());
  // The device is already logged out here, so a refusal from the server only leaves the page open.
  if (!ServerReply::isSuccess(object)) return;
  ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
  auto protector = shared_from_this();
  dismissViewController(true);
}

void ChangeIconViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError&) {
  HudShortcuts::hideHUDForView(view());
}

// Unlike the failure callback above, which just takes the progress display away, this one also
// tells the user that there is no network.
void ChangeIconViewController::networkError() {
  HudShortcuts::hideHUDForView(view());
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
