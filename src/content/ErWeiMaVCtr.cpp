/*
 * Shows a redemption code as a picture in two steps. viewDidLoad asks the service for the code,
 * and answered passes the returned "qrCode" to initContentView, which turns it into an image
 * address and has the web cache load it. Caption, picture and note are added only after a
 * successful answer. tubId must be set before the view loads, since the request is sent from
 * there.
 */
#include "content/ErWeiMaVCtr.h"

#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/web/ImageViewWebCache.h"

std::shared_ptr<ErWeiMaVCtr> ErWeiMaVCtr::create() {
  return ui::ViewController::make<ErWeiMaVCtr>();
}

std::string ErWeiMaVCtr::imageAddressOf(const std::string& code) {
  if (code.empty()) return {};
  // The code is a query value: escaped, it can never lead the image request to another host or path.
  return base::BuildSettings::current().apiBaseAddress + kImagePath + base::percentEncode(code);
}

void ErWeiMaVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ErWeiMaVCtr> weak = sharedFromThisAs<ErWeiMaVCtr>();
  // The arrow belongs to this screen, so a strong capture would let the screen keep itself alive.
  // The title is empty until the answer brings one.
  ContentLook::applyBar(*this, "", [weak] {
    if (auto s = weak.lock()) s->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  requestData();
}

void ErWeiMaVCtr::butClick() {
  // Dismissing may drop the last outside reference; this one keeps the object alive until the
  // method returns.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void ErWeiMaVCtr::requestData() {
  std::weak_ptr<ErWeiMaVCtr> weak = sharedFromThisAs<ErWeiMaVCtr>();
  requestClient_ = ServiceCall::send(
      {{"OPT", kOpt}, {"tubId", tubId_}, {"userId", UserInfoHolder::userInfo()->userId()}},
      {.answered =
           [weak](const Json& answer) {
             if (auto s = weak.lock()) s->answered(answer);
           },
       .failed = {},
       .unreachable = [] { ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork); }});
}

void ErWeiMaVCtr::answered(const Json& answer) {
  if (!ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    return;
  }
  setTitle(base::textOf(answer, "title"));
  initContentView(base::textOf(answer, "qrCode"));
}

void ErWeiMaVCtr::initContentView(const std::string& code) {
  const auto bounds = view()->bounds();
  const double width = bounds.width();
  const auto centred = [&](ui::Rect frame, const char* text) {
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::center);
    view()->addSubview(label);
    return label;
  };
  auto caption = centred(ui::Rect(10, 10, width - 20, 45), kCaption);
  // In a view 320 wide the caption ends at 55, so the picture is a 220-point square at (50, 65).
  codeImage_ = ui::ImageView::create(ui::Rect(50, caption->frame().maxY() + 10, width - 100, width - 100));
  view()->addSubview(codeImage_);
  codeAddress_ = imageAddressOf(code);
  // Without a code the image view stays blank, but caption and note still appear.
  if (!codeAddress_.empty()) ui::ImageViewWebCache::setImageWithURL(codeImage_, codeAddress_);
  auto note = centred(ui::Rect(10, bounds.height() - 45, width - 20, 45), kNote);
  note->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleWidth);
}
